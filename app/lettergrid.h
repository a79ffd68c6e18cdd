#pragma once

#include "gridpainter.h"

#include <QString>
#include <QWidget>

class QPainter;

/// The 11 x 11 letter grid: a string grid without headers, border or scroll
/// bars whose cells are painted by its owner through drawCell.
///
/// Every attempt to make a cell current (a left click, or an arrow key while
/// it has the focus) is reported by selectCell; the grid always moves its
/// current cell, and the owner decides what the attempt means. Space reports
/// the current cell again. With Ctrl the arrow keys move the current cell
/// alone, reporting nothing, so a keyboard player can read the grid cell by
/// cell. While the grid has the focus, a dotted frame marks the current cell.
class TLetterGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCells = gridpaint::kCells;
    static constexpr int kCellPixels = gridpaint::kCellPixels;
    static constexpr int kLinePixels = gridpaint::kLinePixels;

    explicit TLetterGrid(QWidget* parent = nullptr);

    /// The 121 letters column by column (column 0 rows 0 to 10 first), or empty.
    void setCells(const QString& columnMajor);
    [[nodiscard]] QString cellText(int column, int row) const;

    /// The last accepted pick, (-1, -1) for none: red letters around it, and what a screen reader is told.
    void setLastPick(QPoint cell);
    [[nodiscard]] QPoint lastPick() const { return lastPick_; }

    [[nodiscard]] int currentColumn() const { return currentColumn_; }
    [[nodiscard]] int currentRow() const { return currentRow_; }
    /// The accessible child of the current cell: the one a reader is told has the focus.
    [[nodiscard]] int currentCellChild() const;

    [[nodiscard]] QRect cellRect(int column, int row) const;
    /// The cell under @p point, or (-1, -1) outside the cells.
    [[nodiscard]] QPoint cellAt(QPoint point) const;

    /// A walk to show round the letters, as outlined and numbered cells joined by a line; empty for none.
    void setPath(const QList<QPoint>& cells);
    [[nodiscard]] const QList<QPoint>& path() const { return path_; }

    /// The walk of the word being built, drawn as a path is while no path is set; empty for none.
    void setWalk(const QList<QPoint>& cells);
    [[nodiscard]] const QList<QPoint>& walk() const { return walk_; }

    /// A text shown over the whole grid in place of its letters (a paused game); empty for none.
    /// While it shows, no letter is painted or told to a screen reader.
    void setCover(const QString& text);
    [[nodiscard]] const QString& cover() const { return cover_; }

    /// Moves the current cell and reports the attempt, as a click would.
    void selectCellAt(int column, int row);
    /// Moves the current cell and reports nothing.
    void setCurrentCell(int column, int row);

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void selectCell(int column, int row);
    void drawCell(QPainter* painter, int column, int row, const QRect& rect);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void announceCurrentCell();
    void paintCells(QPainter& painter, const QList<bool>* only = nullptr);
    void paintFocusFrame(QPainter& painter, bool onPath) const;
    void paintPath(QPainter& painter, const QList<QPoint>& path);
    gridpaint::CellPainter cellPainter();
    void paintCover(QPainter& painter);

    QString cells_;
    QList<QPoint> path_;
    QList<QPoint> walk_;
    QString cover_;
    QPoint lastPick_{-1, -1};
    int currentColumn_ = 0;
    int currentRow_ = 0;
};
