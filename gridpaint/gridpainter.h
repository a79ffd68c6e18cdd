#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QFont;
class QPainter;
class QString;

/// The drawing of an 11 x 11 grid of letters and of a walk over it, shared by
/// every widget that shows a grid.
namespace gridpaint {

inline constexpr int kCells = 11;
inline constexpr int kCellPixels = 25;
inline constexpr int kLinePixels = 6;
inline constexpr int kPitch = kCellPixels + kLinePixels;
inline const QColor kLineColour(192, 192, 192);

/// A cell's rectangle in the grid's own pixels; the line to its right and below it lies outside.
[[nodiscard]] QRect CellRect(int column, int row);
/// The whole grid: every cell and the lines after them.
[[nodiscard]] QSize GridSize();

/// Paints one cell at @p rect: white, or grey where both column and row are odd, with its @p letter in @p ink.
void PaintLetterCell(QPainter& painter, const QRect& rect, int column, int row, const QString& letter,
                     const QFont& font, const QColor& ink);

/// Paints one cell of the grid; the painter is clipped to the cell.
using CellPainter = std::function<void(QPainter& painter, int column, int row, const QRect& rect)>;

/// Paints every cell through @p paintCell; with @p only, just the cells it marks (column * kCells + row).
void PaintCells(QPainter& painter, const CellPainter& paintCell, const QList<bool>* only = nullptr);

/// Draws @p path above the cells already painted: each cell of the walk outlined, a
/// dark-edged line from centre to centre, and each step's number in a corner of its cell.
/// No pixel of a letter changes: @p paintCell paints the reached cells again, off screen,
/// to find them. @p size and @p ratio are the surface's, @p font gives the badges' size.
void PaintPath(QPainter& painter, const QList<QPoint>& path, const CellPainter& paintCell, const QSize& size,
               qreal ratio, const QFont& font);

}  // namespace gridpaint
