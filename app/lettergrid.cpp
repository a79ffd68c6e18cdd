#include "lettergrid.h"

#include "lettergridaccessible.h"

#include <QAccessible>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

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
    return {kCells * kPitch, kCells * kPitch};
}

void TLetterGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kLineColour);
    paintCells(painter);
    if (hasFocus())
        paintFocusFrame(painter);
    if (!path_.isEmpty())
        paintPath(painter);
}

// Each cell as its owner paints it, clipped to the cell.
void TLetterGrid::paintCells(QPainter& painter)
{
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

namespace {

QRect DevicePixels(const QRect& r, qreal ratio)
{
    return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
}

// The colour most of a cell's edge pixels have: its background, whatever its letter touches.
QRgb Background(const QImage& image, const QRect& cell)
{
    QHash<QRgb, int> counts;
    for (int x = cell.left(); x <= cell.right(); ++x) {
        ++counts[image.pixel(x, cell.top())];
        ++counts[image.pixel(x, cell.bottom())];
    }
    for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
        ++counts[image.pixel(cell.left(), y)];
        ++counts[image.pixel(cell.right(), y)];
    }
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return most;
}

// Makes @p layer clear wherever a cell of @p cells differs from its background, and one pixel
// round it, so whatever the layer holds leaves each letter as it was drawn.
void ClearOverLetters(QImage& layer, const QImage& cells, const QList<QRect>& cellRects)
{
    const QRect all = layer.rect();
    for (const QRect& cell : cellRects) {
        const QRgb background = Background(cells, cell);
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(cells.constScanLine(y));
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (line[x] == background)
                    continue;
                const QRect halo = QRect(x - 1, y - 1, 3, 3) & all;
                for (int hy = halo.top(); hy <= halo.bottom(); ++hy) {
                    auto* target = reinterpret_cast<QRgb*>(layer.scanLine(hy));
                    std::fill(target + halo.left(), target + halo.right() + 1, QRgb(0));
                }
            }
        }
    }
}

}  // namespace

// The path is drawn on a layer of its own and shown only where no letter is: the cells are
// outlined in the lines between them, the walk runs behind the letters, and each step
// number sits on the crossing of lines below and right of its cell.
void TLetterGrid::paintPath(QPainter& painter)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    QImage cells(pixels, QImage::Format_ARGB32_Premultiplied);
    cells.setDevicePixelRatio(ratio);
    cells.fill(kLineColour);
    {
        QPainter cellPainter(&cells);
        paintCells(cellPainter);
    }
    QList<QRect> cellRects;
    for (int column = 0; column < kCells; ++column) {
        for (int row = 0; row < kCells; ++row)
            cellRects << (DevicePixels(cellRect(column, row), ratio) & cells.rect());
    }

    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        const QColor ink(0, 90, 200);
        QPainter overlay(&layer);
        overlay.setRenderHint(QPainter::Antialiasing);
        QPolygonF line;
        for (const QPoint& cell : path_)
            line << QRectF(cellRect(cell.x(), cell.y())).center();
        overlay.setPen(QPen(QColor(0, 90, 200, 150), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        overlay.drawPolyline(line);
        // Half in the line round the cell, half on the cell's own edge, which letters keep clear of.
        overlay.setPen(QPen(ink, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        overlay.setBrush(Qt::NoBrush);
        for (const QPoint& cell : path_)
            overlay.drawRect(QRectF(cellRect(cell.x(), cell.y())));

        QFont small = font();
        small.setPixelSize(9);
        small.setBold(true);
        overlay.setFont(small);
        // A cell visited twice shows both its steps.
        QMap<QPair<int, int>, QStringList> steps;
        for (qsizetype i = 0; i < path_.size(); ++i)
            steps[{path_[i].x(), path_[i].y()}] << QString::number(i + 1);
        const QRect inside = rect();
        for (auto it = steps.cbegin(); it != steps.cend(); ++it) {
            const QRect r = cellRect(it.key().first, it.key().second);
            const QString text = it.value().join(u',');
            const int width = overlay.fontMetrics().horizontalAdvance(text) + 4;
            const QPoint crossing(r.right() + 1 + kLinePixels / 2, r.bottom() + 1 + kLinePixels / 2);
            QRect badge(0, 0, width, 11);
            badge.moveCenter(crossing);
            // The last column and row have their crossing on the widget's edge.
            badge.moveRight(std::min(badge.right(), inside.right()));
            badge.moveBottom(std::min(badge.bottom(), inside.bottom()));
            overlay.fillRect(badge, ink);
            overlay.setPen(Qt::white);
            overlay.drawText(badge, Qt::AlignCenter, text);
        }
    }
    ClearOverLetters(layer, cells, cellRects);
    painter.drawImage(QPoint(0, 0), layer);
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
