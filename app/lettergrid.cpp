#include "lettergrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kPitch = TLetterGrid::kCellPixels + TLetterGrid::kLinePixels;
const QColor kLineColour(192, 192, 192);
}

TLetterGrid::TLetterGrid(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLetterGrid::setCells(const QString& columnMajor)
{
    cells_ = columnMajor;
    update();
}

QString TLetterGrid::cellText(int column, int row) const
{
    const int index = column * kCells + row;
    if (column < 0 || column >= kCells || row < 0 || row >= kCells || index >= cells_.size())
        return {};
    return cells_.mid(index, 1);
}

QRect TLetterGrid::cellRect(int column, int row) const
{
    return QRect(column * kPitch, row * kPitch, kCellPixels, kCellPixels);
}

QPoint TLetterGrid::cellAt(QPoint point) const
{
    // A cell owns the line to its right and below it, so every pixel of the grid is some cell's.
    const int column = point.x() / kPitch;
    const int row = point.y() / kPitch;
    if (point.x() < 0 || point.y() < 0 || column >= kCells || row >= kCells)
        return {-1, -1};
    return {column, row};
}

void TLetterGrid::selectCellAt(int column, int row)
{
    if (column < 0 || column >= kCells || row < 0 || row >= kCells)
        return;
    currentColumn_ = column;
    currentRow_ = row;
    emit currentCellChanged(column, row);
    emit selectCell(column, row);
}

QSize TLetterGrid::sizeHint() const
{
    return {kCells * kPitch, kCells * kPitch};
}

void TLetterGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kLineColour);
    for (int column = 0; column < kCells; ++column) {
        for (int row = 0; row < kCells; ++row) {
            const QRect r = cellRect(column, row);
            painter.save();
            painter.setClipRect(r);
            emit drawCell(&painter, column, row, r);
            painter.restore();
        }
    }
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
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // At the edge the current cell cannot move, so there is nothing to report.
    if (column >= 0 && column < kCells && row >= 0 && row < kCells)
        selectCellAt(column, row);
}
