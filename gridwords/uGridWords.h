#pragma once

#include "solver.h"

#include <QDialog>
#include <QList>
#include <QPoint>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TfrmGridWords;
}

/// After a game: every word the grid held, the ones the player found marked.
/// Selecting a word asks, through pathShown, for its walk to be shown on the grid.
class TfrmGridWords : public QDialog {
    Q_OBJECT

public:
    TfrmGridWords(const tarnwick::GridWords& words, const std::vector<std::string>& found, QWidget* owner);
    ~TfrmGridWords() override;

    /// "Found N of M words, X of Y points." for the words of this grid.
    static QString Summary(const tarnwick::GridWords& words, const std::vector<std::string>& found);

signals:
    /// Cells as (column, row); empty when no word is selected.
    void pathShown(const QList<QPoint>& cells);

private:
    void selectionChanged();

    std::unique_ptr<Ui::TfrmGridWords> ui;
    std::vector<std::vector<tarnwick::Cell>> paths_;
};
