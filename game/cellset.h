#pragma once

#include "grid.h"

#include <cstdint>

namespace tarnwick {

/// A set of cells as bits of a 128-bit number, row-major: bit row * 11 + column.
using CellSet = unsigned __int128;

constexpr int Bit(Cell cell) { return cell.row * kGridSize + cell.column; }

constexpr CellSet CellBit(Cell cell) { return CellSet(1) << Bit(cell); }

constexpr Cell CellOf(int bit) { return {bit % kGridSize, bit / kGridSize}; }

constexpr CellSet ColumnMask(int column)
{
    CellSet mask = 0;
    for (int row = 0; row < kGridSize; ++row)
        mask |= CellBit({column, row});
    return mask;
}

inline constexpr CellSet kAllCells = (CellSet(1) << kCellCount) - 1;

/// The cells one step from some cell of @p s: its 3 x 3 blocks without the cells themselves
/// (a cell of @p s next to another of @p s is still reached, from that other one).
constexpr CellSet Neighbours(CellSet s)
{
    constexpr CellSet notFirstColumn = kAllCells & ~ColumnMask(0);
    constexpr CellSet notLastColumn = kAllCells & ~ColumnMask(kGridSize - 1);
    const CellSet right = (s << 1) & notFirstColumn;  // column + 1
    const CellSet left = (s >> 1) & notLastColumn;    // column - 1
    const CellSet row = s | right | left;
    return ((right | left | (row << kGridSize) | (row >> kGridSize)) & kAllCells);
}

/// @pre s != 0
inline int LowestBit(CellSet s)
{
    const auto low = static_cast<std::uint64_t>(s);
    return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(s >> 64));
}

}  // namespace tarnwick
