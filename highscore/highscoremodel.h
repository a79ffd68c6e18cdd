#pragma once

#include "highscorestore.h"

#include <QAbstractTableModel>

class QTreeView;

/// The high-score table's rows as the list shows them: one entry a row, kept
/// in the table's order (scores compared as text), however many there are.
class HighscoreModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    /// @param view the list it is shown in, for the tip of a text it cuts.
    explicit HighscoreModel(const QTreeView* view, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Replaces the rows; put in the table's order when they are not in it.
    void SetRows(QList<HighscoreRow> rows);
    /// Adds @p row after the rows it does not come before. @return its row.
    int Add(const HighscoreRow& row);
    void Clear();
    [[nodiscard]] const QList<HighscoreRow>& rows() const { return rows_; }
    /// A row as a listener hears it: "Rank 2, score 1360, Kay, longest word CANDOR".
    [[nodiscard]] QString SpokenRow(int row) const;

private:
    const QTreeView* view_;
    QList<HighscoreRow> rows_;
};
