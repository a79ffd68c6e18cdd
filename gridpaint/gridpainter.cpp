#include "gridpainter.h"

#include "designfonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>

namespace gridpaint {

QRect CellRect(int column, int row)
{
    return QRect(column * kPitch, row * kPitch, kCellPixels, kCellPixels);
}

QSize GridSize()
{
    return {kCells * kPitch, kCells * kPitch};
}

void PaintLetterCell(QPainter& painter, const QRect& rect, int column, int row, const QString& letter,
                     const QFont& font, const QColor& ink)
{
    const bool grey = column % 2 == 1 && row % 2 == 1;
    painter.fillRect(rect, grey ? QColor(128, 128, 128) : QColor(Qt::white));
    painter.setPen(ink);
    painter.setFont(font);
    painter.drawText(DesignTextOrigin(font, letter, rect), letter);
}

void PaintCells(QPainter& painter, const CellPainter& paintCell, const QList<bool>* only)
{
    for (int column = 0; column < kCells; ++column) {
        for (int row = 0; row < kCells; ++row) {
            if (only && !(*only)[column * kCells + row])
                continue;
            const QRect r = CellRect(column, row);
            painter.save();
            painter.setClipRect(r);
            paintCell(painter, column, row, r);
            painter.restore();
        }
    }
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

// Dark enough to stand out at 4.5:1 or more on both the white and the grey cells (18:1 and 4.55:1),
// and behind white digits (18:1).
const QColor kPathInk(0, 0, 96);
// The walk's own colour inside its dark edges, so it cannot be taken for a letter's stroke.
const QColor kPathCore(255, 150, 0);

// A corner of a cell, for a badge of @p size: 0 bottom right, 1 top right, 2 bottom left, 3 top left.
QRectF CornerOf(const QRect& cell, const QSizeF& size, int corner)
{
    const qreal left = corner < 2 ? cell.left() + cell.width() - size.width() : cell.left();
    const qreal top = corner % 2 == 0 ? cell.top() + cell.height() - size.height() : cell.top();
    return {left, top, size.width(), size.height()};
}

// How much of a letter a rectangle (device pixels) would lie on: its pixels that are not the background.
int InkUnder(const QImage& cells, const QRect& area, QRgb background)
{
    int ink = 0;
    const QRect inside = area & cells.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(cells.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink += line[x] != background ? 1 : 0;
    }
    return ink;
}

}  // namespace

// The path is drawn on a layer of its own above the cells and shown only where no letter is, so
// every letter keeps its pixels: each cell of the walk is outlined, a dark-edged line runs from
// centre to centre, and each step's number sits in a corner of its own cell, the one its letter
// leaves freest; a cell visited again shows its later steps in another corner.
// Only the cells the drawing can reach are painted again and looked at: those round each step, so
// that a key costs little more than the grid's own painting.
void PaintPath(QPainter& painter, const QList<QPoint>& path, const CellPainter& paintCell, const QSize& size,
               qreal ratio, const QFont& font)
{
    static constexpr qsizetype kLaterSteps = 3;  // a cell's later steps shown, after "…" when there were more
    QList<bool> reached(kCells * kCells, false);
    QRect area;
    const auto reach = [&](QPoint a, QPoint b) {
        const int left = std::max(std::min(a.x(), b.x()) - 1, 0);
        const int right = std::min(std::max(a.x(), b.x()) + 1, kCells - 1);
        const int top = std::max(std::min(a.y(), b.y()) - 1, 0);
        const int bottom = std::min(std::max(a.y(), b.y()) + 1, kCells - 1);
        for (int column = left; column <= right; ++column) {
            for (int row = top; row <= bottom; ++row) {
                reached[column * kCells + row] = true;
                area |= CellRect(column, row).adjusted(-kLinePixels, -kLinePixels, kLinePixels, kLinePixels);
            }
        }
    };
    for (qsizetype i = 0; i < path.size(); ++i)
        reach(path[i], path[i == 0 ? 0 : i - 1]);

    const QSize pixels = (QSizeF(size) * ratio).toSize();
    QImage cells(pixels, QImage::Format_ARGB32_Premultiplied);
    cells.setDevicePixelRatio(ratio);
    cells.fill(kLineColour);
    {
        QPainter cellPainter(&cells);
        PaintCells(cellPainter, paintCell, &reached);
    }
    QList<QRect> cellRects;
    for (int column = 0; column < kCells; ++column) {
        for (int row = 0; row < kCells; ++row) {
            if (reached[column * kCells + row])
                cellRects << (DevicePixels(CellRect(column, row), ratio) & cells.rect());
        }
    }

    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter overlay(&layer);
        overlay.setRenderHint(QPainter::Antialiasing);
        // Half in the line round the cell, half on the cell's own edge.
        overlay.setPen(QPen(kPathInk, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        overlay.setBrush(Qt::NoBrush);
        // A walk that comes back over its own cells and steps draws each of them once: what a long
        // session of picks round a few cells costs stays bounded by the grid, not by the picks.
        QList<bool> outlined(kCells * kCells, false);
        for (const QPoint& cell : path) {
            if (!std::exchange(outlined[cell.x() * kCells + cell.y()], true))
                overlay.drawRect(QRectF(CellRect(cell.x(), cell.y())));
        }

        QPolygonF line;
        QSet<std::pair<int, int>> stepsDrawn;
        QPainterPath unique;
        bool again = false;
        for (qsizetype i = 0; i < path.size(); ++i) {
            const QPointF centre = QRectF(CellRect(path[i].x(), path[i].y())).center();
            line << centre;
            if (i == 0)
                continue;
            int a = path[i - 1].x() * kCells + path[i - 1].y();
            int b = path[i].x() * kCells + path[i].y();
            if (a > b)
                std::swap(a, b);
            if (stepsDrawn.contains({a, b})) {
                again = true;
                continue;
            }
            stepsDrawn.insert({a, b});
            unique.moveTo(line[i - 1]);
            unique.lineTo(centre);
        }
        // Round joins are round caps: the steps stroked one by one cover what the polyline covers.
        const auto stroke = [&](const QPen& pen) {
            overlay.setPen(pen);
            if (again)
                overlay.drawPath(unique);
            else
                overlay.drawPolyline(line);
        };
        stroke(QPen(kPathInk, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        stroke(QPen(kPathCore, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (line.size() == 1)
            overlay.drawPoint(line.front());

        QFont small = font;
        small.setFamily(QStringLiteral("DejaVu Sans"));
        small.setStretch(QFont::Condensed);  // where the condensed face is installed: more room for the letter
        small.setPixelSize(11);
        small.setBold(true);
        overlay.setFont(small);
        const QFontMetricsF metrics(small);
        // Each cell's first step and its latest few: a walk of thousands of picks round a few cells
        // would otherwise measure and draw every number at every paint.
        struct Steps {
            qsizetype first = 0;
            QList<qsizetype> latest;
            bool more = false;
        };
        QMap<QPair<int, int>, Steps> steps;
        for (qsizetype i = 0; i < path.size(); ++i) {
            const QPair<int, int> cell{path[i].x(), path[i].y()};
            const auto at = steps.find(cell);
            if (at == steps.end()) {
                steps.insert(cell, Steps{i + 1, {}, false});
                continue;
            }
            at->latest << i + 1;
            if (at->latest.size() > kLaterSteps) {
                at->latest.removeFirst();
                at->more = true;
            }
        }
        for (auto it = steps.cbegin(); it != steps.cend(); ++it) {
            const QRect r = CellRect(it.key().first, it.key().second);
            const QRect device = DevicePixels(r, ratio);
            const QRgb background = Background(cells, device & cells.rect());
            QStringList later;
            if (it->more)
                later << QStringLiteral("\u2026");
            for (const qsizetype step : it->latest)
                later << QString::number(step);
            // The first visit, then the second and any after it, each in the corner the letter leaves freest.
            const QStringList texts{QString::number(it->first), later.join(u',')};
            int taken = -1;
            for (const QString& text : texts) {
                if (text.isEmpty())
                    continue;
                const QSizeF size(std::ceil(metrics.horizontalAdvance(text)) + 3, 11);
                int corner = -1;
                int leastInk = 0;
                for (int c = 0; c < 4; ++c) {
                    const int ink = InkUnder(cells, DevicePixels(CornerOf(r, size, c).toAlignedRect(), ratio),
                                             background);
                    if (c != taken && (corner < 0 || ink < leastInk)) {
                        corner = c;
                        leastInk = ink;
                    }
                }
                taken = corner;
                const QRectF badge = CornerOf(r, size, corner);
                overlay.setPen(Qt::NoPen);
                overlay.setBrush(kPathInk);
                overlay.drawRect(badge);
                overlay.setPen(Qt::white);
                overlay.drawText(badge, Qt::AlignCenter, text);
            }
        }
    }
    ClearOverLetters(layer, cells, cellRects);
    painter.save();
    painter.setClipRect(area & QRect(QPoint(0, 0), size));  // the layer is clear elsewhere
    painter.drawImage(QPoint(0, 0), layer);
    painter.restore();
}

}  // namespace gridpaint
