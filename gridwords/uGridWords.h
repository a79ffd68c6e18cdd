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
/// Selecting a word shows its walk on a picture of the layout it was found on,
/// named under it; asks, through pathShown, for the walk on the grid now shown
/// when it lies there; and tells the walk in words under the list, in its
/// tooltip and as its accessible description. It opens on the first word, with
/// the list focused. Where the window is too narrow for the picture beside the
/// lists, the lists go under it and the whole scrolls up and down.
class TfrmGridWords : public QDialog {
    Q_OBJECT

public:
    /// The words of a game and the layouts they lie on.
    struct Review {
        tarnwick::GridWords words;  ///< each path on its word's layout
        QStringList layouts;        ///< 121 letters each, column-major, oldest first
        QStringList labels;         ///< which layout each is, for the player
        std::vector<int> layoutOf;  ///< per word: its layout, -1 for none
        int shown = -1;             ///< the layout the game's words were solved on (the last shown); -1 for none
        bool onScreen = true;       ///< the game the main window shows, not one from the history
    };

    /// The review of @p played: words with no walk on the layout shown get one on the
    /// newest earlier layout that holds them. @p pastGame names a game of the history
    /// (its date); empty for the game on screen.
    static Review Reviewed(const tarnwick::Solver& solver, const tarnwick::PlayedGame& played,
                           const QString& pastGame = QString());

    /// "1st", "2nd", "3rd", "4th", ... "11th", "12th", "21st".
    static QString Ordinal(int n);

    TfrmGridWords(const tarnwick::GridWords& words, QWidget* owner);
    TfrmGridWords(const Review& review, QWidget* owner);
    ~TfrmGridWords() override;

    /// "Found N of M words, P of Q points.": the game's words and score against all its grids held.
    static QString Summary(const tarnwick::GridWords& words);

    /// Where a frame of @p size goes so that it leaves @p owner (a window's frame) and the
    /// part of it to keep in sight, @p keepClear, uncovered: beside the owner on its right,
    /// else on its left, else beside keepClear; with no room for any of them, on the side of
    /// the owner with the most room. Always inside @p available, as far as the size allows;
    /// the top as the owner's.
    static QPoint PlaceBeside(const QRect& owner, const QRect& keepClear, const QSize& size, const QRect& available);

    /// The face of the letters on the review's picture: the main grid's, so they look alike.
    void setGridFont(const QFont& font);

    /// Moves the dialog by PlaceBeside, beside @p owner with @p keepClear (one of its
    /// children) in sight, on the owner's screen.
    void placeBeside(const QWidget* owner, const QWidget* keepClear);

signals:
    /// Cells as (column, row); empty when no word is selected.
    void pathShown(const QList<QPoint>& cells);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectionChanged();
    void announceCurrentWord();
    void ChooseFirstWord();

    std::unique_ptr<Ui::TfrmGridWords> ui;
    [[nodiscard]] int SideBySideWidth() const;
    void showLayout(int layout, const QList<QPoint>& cells, const QString& note);

    std::vector<std::vector<tarnwick::Cell>> paths_;
    QStringList pathTexts_;
    Review review_;
    bool opened_ = false;
    bool focusedBefore_ = false;  // the list had the focus once: the window is open
};
