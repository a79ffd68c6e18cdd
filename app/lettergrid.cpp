#include "lettergrid.h"

#include "gridpainter.h"
#include "lettergridaccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
using gridpaint::kLineColour;
}

TLetterGrid::TLetterGrid(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallLetterGridAccessibility();
}

void TLetterGrid::setLastPick(QPoint cell)
{
    lastPick_ = cell;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void TLetterGrid::announceCurrentCell()
{
    if (!QAccessible::isActive() || !hasFocus())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(currentCellChild());
    QAccessible::updateAccessibility(&focus);
}

int TLetterGrid::currentCellChild() const
{
    return LetterGridChildIndex(currentColumn_, currentRow_);
}

void TLetterGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    announceCurrentCell();
}

void TLetterGrid::setCells(const QString& columnMajor)
{
    cells_ = columnMajor;
    update();
}

QString TLetterGrid::cellText(int column, int row) const
{
    const int index = column * kCells + row;
    if (column < 0 || column >= kCells || row < 0 || row >= kCells || index >= cells_.size() || !cover_.isEmpty())
        return {};
    return cells_.mid(index, 1);
}

void TLetterGrid::setCover(const QString& text)
{
    if (text == cover_)
        return;
    cover_ = text;
    update();
}

void TLetterGrid::setPath(const QList<QPoint>& cells)
{
    path_ = cells;
    update();
}

void TLetterGrid::setWalk(const QList<QPoint>& cells)
{
    if (cells == walk_)
        return;
    walk_ = cells;
    update();
}

QRect TLetterGrid::cellRect(int column, int row) const
{
    return gridpaint::CellRect(column, row);
}

QPoint TLetterGrid::cellAt(QPoint point) const
{
    // A cell owns the line to its right and below it, so every pixel of the grid is some cell's.
    const int column = point.x() / gridpaint::kPitch;
    const int row = point.y() / gridpaint::kPitch;
    if (point.x() < 0 || point.y() < 0 || column >= kCells || row >= kCells)
        return {-1, -1};
    return {column, row};
}

void TLetterGrid::selectCellAt(int column, int row)
{
    if (column < 0 || column >= kCells || row < 0 || row >= kCells)
        return;
    setCurrentCell(column, row);
    emit selectCell(column, row);
}

void TLetterGrid::setCurrentCell(int column, int row)
{
    if (column < 0 || column >= kCells || row < 0 || row >= kCells)
        return;
    currentColumn_ = column;
    currentRow_ = row;
    update();  // the focus frame follows the current cell, taken or not
    announceCurrentCell();
}

QSize TLetterGrid::sizeHint() const
{
    return gridpaint::GridSize();
}

void TLetterGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!cover_.isEmpty()) {
        paintCover(painter);
        return;
    }
    painter.fillRect(rect(), kLineColour);
    paintCells(painter);
    // A path asked for (the review's) in place of the word's walk.
    const QList<QPoint>& path = path_.isEmpty() ? walk_ : path_;
    if (!path.isEmpty())
        paintPath(painter, path);
    // Last, so a walk's outline never hides it.
    if (hasFocus())
        paintFocusFrame(painter, path.contains(QPoint(currentColumn_, currentRow_)));
}

// One plain field and the cover's text, with no trace of the cells.
void TLetterGrid::paintCover(QPainter& painter)
{
    painter.fillRect(rect(), kLineColour);
    painter.setPen(Qt::black);
    painter.setFont(font());
    const int margin = gridpaint::kPitch;
    painter.drawText(rect().adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap, cover_);
}

// Each cell as its owner paints it, clipped to the cell; with @p only, just the cells it marks.
void TLetterGrid::paintCells(QPainter& painter, const QList<bool>* only)
{
    gridpaint::PaintCells(painter, cellPainter(), only);
}

gridpaint::CellPainter TLetterGrid::cellPainter()
{
    return [this](QPainter& cellPainter, int column, int row, const QRect& r) {
        emit drawCell(&cellPainter, column, row, r);
    };
}

// A dotted ring of alternate pixels on the current cell's edge, as a focused item view
// shows its current item. Drawn here rather than by the style: Fusion's focus frame
// tints the whole cell, and the cell's colours must stay as its owner painted them. On a cell
// of a walk, whose dark outline it lies on, the dots alternate with white ones.
void TLetterGrid::paintFocusFrame(QPainter& painter, bool onPath) const
{
    const QRect r = cellRect(currentColumn_, currentRow_);
    const QRect edges[] = {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                           QRect(r.left(), r.top() + 1, 1, r.height() - 2),
                           QRect(r.right(), r.top() + 1, 1, r.height() - 2)};
    painter.save();
    painter.setBrushOrigin(r.topLeft());
    const QBrush dots(Qt::black, Qt::Dense4Pattern);
    for (const QRect& edge : edges) {
        if (onPath)
            painter.fillRect(edge, Qt::white);
        painter.fillRect(edge, dots);
    }
    painter.restore();
}

// The walk is drawn by the painting every grid of the game shares, above the cells
// as their owner paints them, so every letter keeps its pixels.
void TLetterGrid::paintPath(QPainter& painter, const QList<QPoint>& path)
{
    gridpaint::PaintPath(painter, path, cellPainter(), size(), devicePixelRatioF(), font());
}

void TLetterGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint cell = cellAt(event->position().toPoint());
    if (cell.x() >= 0)
        selectCellAt(cell.x(), cell.y());
}

void TLetterGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of the pair already picked the cell.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void TLetterGrid::keyPressEvent(QKeyEvent* event)
{
    int column = currentColumn_;
    int row = currentRow_;
    switch (event->key()) {
    case Qt::Key_Left: --column; break;
    case Qt::Key_Right: ++column; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Space:
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            break;
        event->accept();
        selectCellAt(column, row);
        return;
    default:
        break;
    }
    if (column == currentColumn_ && row == currentRow_) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // At the edge the current cell cannot move, so there is nothing to report.
    if (column < 0 || column >= kCells || row < 0 || row >= kCells)
        return;
    // Ctrl moves without picking, as it moves the current item of Qt's views without selecting it.
    if (event->modifiers() & Qt::ControlModifier)
        setCurrentCell(column, row);
    else
        selectCellAt(column, row);
}
