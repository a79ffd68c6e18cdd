/*
 * Keeps the letters and the walk it is given; a setter that changes either schedules a repaint,
 * and paintEvent draws the whole picture afresh from both through gridpaint.
 */
#include "gridpicture.h"

#include "gridpainter.h"

#include <QPainter>

TGridPicture::TGridPicture(QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer clears the background first, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The main grid's face, so a letter looks the same in both.
    QFont face(QStringLiteral("Century"));
    face.setBold(true);
    face.setPixelSize(21);
    setFont(face);
}

void TGridPicture::setCells(const QString& columnMajor)
{
    if (columnMajor == cells_)
        return;
    cells_ = columnMajor;
    update();
}

QString TGridPicture::cellText(int column, int row) const
{
    const int index = column * gridpaint::kCells + row;
    // Column 0, row 11 would give index 11, the first letter of column 1, so the ranges are tested
    // as well as the index; an empty or short string yields blank cells.
    if (column < 0 || column >= gridpaint::kCells || row < 0 || row >= gridpaint::kCells || index >= cells_.size())
        return {};
    return cells_.mid(index, 1);
}

void TGridPicture::setPath(const QList<QPoint>& cells)
{
    if (cells == path_)
        return;
    path_ = cells;
    update();
}

QSize TGridPicture::sizeHint() const
{
    return gridpaint::GridSize();
}

void TGridPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // Laid down before the cells, this colour stays visible between them as the grid's lines.
    painter.fillRect(QRect(QPoint(0, 0), gridpaint::GridSize()), gridpaint::kLineColour);
    const gridpaint::CellPainter paintCell = [this](QPainter& cellPainter, int column, int row, const QRect& r) {
        gridpaint::PaintLetterCell(cellPainter, r, column, row, cellText(column, row), font(), Qt::black);
    };
    gridpaint::PaintCells(painter, paintCell);
    if (!path_.isEmpty())
        gridpaint::PaintPath(painter, path_, paintCell, size(), devicePixelRatioF(), font());
}
