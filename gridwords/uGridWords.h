#pragma once

#include "solver.h"

#include <QDialog>
#include <QList>
#include <QPoint>

#include <memory>
#include <vector>

namespace Ui {
class TfrmGridWords;
}

/// After a game: every word its grids held (see Solver::SolveGame), the ones the
/// player found marked, those only an earlier layout held marked "earlier".
/// Selecting a word asks, through pathShown, for its walk on the grid now shown.
class TfrmGridWords : public QDialog {
    Q_OBJECT

public:
    TfrmGridWords(const tarnwick::GridWords& words, QWidget* owner);
    ~TfrmGridWords() override;

    /// "Found N of M words, P of Q points.": the game's words and score against all its grids held.
    static QString Summary(const tarnwick::GridWords& words);

signals:
    /// Cells as (column, row); empty when no word is selected.
    void pathShown(const QList<QPoint>& cells);

private:
    void selectionChanged();

    std::unique_ptr<Ui::TfrmGridWords> ui;
    std::vector<std::vector<tarnwick::Cell>> paths_;
};
