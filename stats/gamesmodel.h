#pragma once

#include "store.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace stats {

/// The past games, newest first, as rows of the Statistics window's list. Only
/// the rows scrolled into view (and a page ahead) are read from the history;
/// a game's words and layouts never are.
class GamesModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    /// Rows read at a time.
    static constexpr int kPage = 200;

    /// One column: its title, its text for a game, and its alignment.
    struct Column {
        QString title;
        std::function<QString(const history::GameRow&)> text;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    /// The list's columns, in order: a new column is a new entry here.
    static const std::vector<Column>& Columns();

    /// @p store outlives the model; @p count is how many games it holds.
    GamesModel(history::Store& store, int count, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    /// Every game of the history, however many: each is read once.
    void FetchAll();
    /// The game on @p row, as read; null for a row not read.
    [[nodiscard]] const history::GameRow* Row(int row) const;
    /// How many games the history holds (rows read or not).
    [[nodiscard]] int total() const { return total_; }

private:
    history::Store& store_;
    int total_;
    std::vector<history::GameRow> rows_;
};

}  // namespace stats
