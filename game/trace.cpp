#include "trace.h"

#include "text.h"

namespace tarnwick {

bool Trace::Type(std::string_view cells, char letter)
{
    letter = ToUpper(letter);
    if (!IsGridLetter(letter))
        return false;
    CellSet holding = 0;
    for (int column = 0; column < kGridSize; ++column) {
        for (int row = 0; row < kGridSize; ++row) {
            if (ToUpper(cells[CellIndex({column, row})]) == letter)
                holding |= CellBit({column, row});
        }
    }
    const CellSet ends = holding & (ends_.empty() ? kAllCells : Neighbours(ends_.back()));
    if (!ends)
        return false;
    word_.push_back(letter);
    ends_.push_back(ends);
    Show();
    return true;
}

void Trace::Pick(Cell cell, char letter)
{
    word_.push_back(ToUpper(letter));
    ends_.push_back(CellBit(cell));
    Show();
}

void Trace::Backspace()
{
    if (word_.empty())
        return;
    word_.pop_back();
    ends_.pop_back();
    Show();
}

void Trace::Clear()
{
    word_.clear();
    ends_.clear();
    path_.clear();
}

void Trace::Hold()
{
    for (std::size_t i = 0; i < path_.size(); ++i)
        ends_[i] = CellBit(path_[i]);
}

// Every cell kept for a letter has a neighbour among the cells of the letter
// before, so a walk can be chosen forwards once each letter's cells are cut
// down to those from which the rest of the word goes on.
void Trace::Show()
{
    const std::size_t n = ends_.size();
    std::vector<CellSet> onward(ends_);
    for (std::size_t i = n; i-- > 1;)
        onward[i - 1] &= Neighbours(onward[i]);

    const std::vector<Cell> before = std::move(path_);
    path_.clear();
    path_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CellSet choices = onward[i] & (i == 0 ? kAllCells : Neighbours(CellBit(path_.back())));
        const bool keep = i < before.size() && (choices & CellBit(before[i]));
        path_.push_back(keep ? before[i] : CellOf(LowestBit(choices)));
    }
}

}  // namespace tarnwick
