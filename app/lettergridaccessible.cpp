/*
 * Answers accessibility queries about the letter grid with one table interface and one interface
 * per cell. The factory makes the table when Qt asks about a TLetterGrid; the table makes a cell
 * the first time its index is asked for and keeps its registered id, so later queries reach the
 * same object. Cells hold only their position: letters, last pick and focus are read from the
 * widget at each query. Focus, hit testing and lookup share one row-by-row numbering.
 */
#include "lettergridaccessible.h"

#include "grid.h"
#include "lettergrid.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <array>

namespace {

// No QObject stands behind a cell, so object() is null and Qt knows it by its registered id alone.
// The guarded pointer turns null when the grid is destroyed; isValid() is then false, and text,
// rectangle and state come back empty.
class LetterCellAccessible final : public QAccessibleInterface {
public:
    LetterCellAccessible(TLetterGrid* grid, int column, int row)
        : grid_(grid)
        , column_(column)
        , row_(row)
    {
    }

    bool isValid() const override { return !grid_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text t) const override
    {
        if (!grid_)
            return {};
        if (t == QAccessible::Name) {
            const QString letter = grid_->cellText(column_, row_);
            return letter.isEmpty() ? QStringLiteral("empty") : letter;
        }
        if (t == QAccessible::Description) {
            // Told from 1, though the grid counts from 0: cell (0, 10) reads "column 1, row 11".
            QString where = QStringLiteral("column %1, row %2").arg(column_ + 1).arg(row_ + 1);
            const QPoint last = grid_->lastPick();
            const tarnwick::Cell lastCell{last.x(), last.y()};
            if (last == QPoint(column_, row_))
                where += QStringLiteral(", last pick");
            else if (tarnwick::CellIsNeighbour(lastCell, {column_, row_}))
                where += QStringLiteral(", next to the last pick");
            return where;
        }
        return {};
    }

    QRect rect() const override
    {
        if (!grid_)
            return {};
        const QRect local = grid_->cellRect(column_, row_);
        return QRect(grid_->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!grid_)
            return s;
        s.focusable = true;
        s.selectable = true;
        s.disabled = !grid_->isEnabled();
        s.selected = grid_->lastPick() == QPoint(column_, row_);
        s.focused = grid_->hasFocus() && grid_->currentColumn() == column_ && grid_->currentRow() == row_;
        return s;
    }

private:
    QPointer<TLetterGrid> grid_;
    int column_;
    int row_;
};

class LetterGridAccessible final : public QAccessibleWidget {
public:
    explicit LetterGridAccessible(TLetterGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table)
    {
    }

    ~LetterGridAccessible() override
    {
        // The cells were registered by hand, so they are taken out of Qt's registry by hand too.
        // An id of 0 marks a cell that was never asked for.
        for (QAccessible::Id id : cells_) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return tarnwick::kCellCount; }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= tarnwick::kCellCount)
            return nullptr;
        // A reference into the mutable array, so this const query can fill the slot. The division
        // undoes LetterGridChildIndex: with 11 cells to a row, index 25 is column 3, row 2.
        QAccessible::Id& id = cells_[std::size_t(index)];
        if (!id) {
            id = QAccessible::registerAccessibleInterface(
                new LetterCellAccessible(grid(), index % tarnwick::kGridSize, index / tarnwick::kGridSize));
        }
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < tarnwick::kCellCount; ++i) {
            // Slots still 0 are skipped, since a cell not made yet cannot be the one asked about.
            if (cells_[std::size_t(i)] && QAccessible::accessibleInterface(cells_[std::size_t(i)]) == child)
                return i;
        }
        return -1;
    }

    QAccessibleInterface* focusChild() const override
    {
        return grid()->hasFocus() ? child(grid()->currentCellChild()) : nullptr;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Readers ask in screen coordinates, while cellAt wants the widget's own; a negative
        // column means no cell is there.
        const QPoint cell = grid()->cellAt(grid()->mapFromGlobal(QPoint(x, y)));
        return cell.x() < 0 ? nullptr : child(LetterGridChildIndex(cell.x(), cell.y()));
    }

private:
    TLetterGrid* grid() const { return static_cast<TLetterGrid*>(widget()); }

    mutable std::array<QAccessible::Id, tarnwick::kCellCount> cells_{};
};

QAccessibleInterface* letterGridFactory(const QString& className, QObject* object)
{
    if (className == u"TLetterGrid" && object && object->isWidgetType())
        return new LetterGridAccessible(static_cast<TLetterGrid*>(object));
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

}  // namespace

void InstallLetterGridAccessibility()
{
    // The initialiser of a local static runs once, so repeated calls install a single factory.
    static const bool installed = [] {
        QAccessible::installFactory(letterGridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

int LetterGridChildIndex(int column, int row)
{
    return row * tarnwick::kGridSize + column;
}
