#include "lettergrid.h"

#include "lettergridaccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMap>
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
    focus.setChild(LetterGridChildIndex(currentColumn_, currentRow_));
    QAccessible::updateAccessibility(&focus);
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
    if (column < 0 || column >= kCells || row < 0 || row >= kCells || index >= cells_.size())
        return {};
    return cells_.mid(index, 1);
}

void TLetterGrid::setPath(const QList<QPoint>& cells)
{
    path_ = cells;
    update();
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
    update();  // the focus frame follows the current cell, taken or not
    announceCurrentCell();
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
    if (hasFocus())
        paintFocusFrame(painter);
    if (!path_.isEmpty())
        paintPath(painter);
}

// A dotted ring of alternate pixels on the current cell's edge, as a focused item view
// shows its current item. Drawn here rather than by the style: Fusion's focus frame
// tints the whole cell, and the cell's colours must stay as its owner painted them.
void TLetterGrid::paintFocusFrame(QPainter& painter) const
{
    const QRect r = cellRect(currentColumn_, currentRow_);
    painter.save();
    painter.setBrushOrigin(r.topLeft());
    const QBrush dots(Qt::black, Qt::Dense4Pattern);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), dots);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), dots);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), dots);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), dots);
    painter.restore();
}

void TLetterGrid::paintPath(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF line;
    for (const QPoint& cell : path_)
        line << QRectF(cellRect(cell.x(), cell.y())).center();
    painter.setPen(QPen(QColor(0, 90, 200, 150), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(line);
    QFont small = font();
    small.setPixelSize(9);
    small.setBold(false);
    painter.setFont(small);
    // Each cell's step numbers in its lower right corner; a cell visited twice shows both.
    QMap<QPair<int, int>, QStringList> steps;
    for (qsizetype i = 0; i < path_.size(); ++i)
        steps[{path_[i].x(), path_[i].y()}] << QString::number(i + 1);
    for (auto it = steps.cbegin(); it != steps.cend(); ++it) {
        const QRect r = cellRect(it.key().first, it.key().second);
        const QString text = it.value().join(u',');
        const int width = painter.fontMetrics().horizontalAdvance(text) + 4;
        const QRect badge(r.right() + 1 - width, r.bottom() - 10, width, 11);
        painter.fillRect(badge, QColor(0, 90, 200));
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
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
