#pragma once

#include "solver.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

namespace Ui {
class TfrmGridWords;
}

/// After a game: every word its grids held (see Solver::SolveGame), the ones the
/// player found marked, those only an earlier layout held marked "earlier".
/// Selecting a word asks, through pathShown, for its walk on the grid now shown,
/// and tells the walk in words under the list, in its tooltip and as its
/// accessible description. It opens on the first word, with the list focused.
class TfrmGridWords : public QDialog {
    Q_OBJECT

public:
    TfrmGridWords(const tarnwick::GridWords& words, QWidget* owner);
    ~TfrmGridWords() override;

    /// "Found N of M words, P of Q points.": the game's words and score against all its grids held.
    static QString Summary(const tarnwick::GridWords& words);

    /// Where a frame of @p size goes so that it leaves @p owner (a window's frame) and the
    /// part of it to keep in sight, @p keepClear, uncovered: beside the owner on its right,
    /// else on its left, else beside keepClear; with no room for any of them, on the side of
    /// the owner with the most room. Always inside @p available, as far as the size allows;
    /// the top as the owner's.
    static QPoint PlaceBeside(const QRect& owner, const QRect& keepClear, const QSize& size, const QRect& available);

    /// Moves the dialog by PlaceBeside, beside @p owner with @p keepClear (one of its
    /// children) in sight, on the owner's screen.
    void placeBeside(const QWidget* owner, const QWidget* keepClear);

signals:
    /// Cells as (column, row); empty when no word is selected.
    void pathShown(const QList<QPoint>& cells);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectionChanged();
    void announceCurrentWord();

    std::unique_ptr<Ui::TfrmGridWords> ui;
    std::vector<std::vector<tarnwick::Cell>> paths_;
    QStringList pathTexts_;
    bool opened_ = false;
};
