#pragma once

#include "grid.h"

#include <initializer_list>
#include <string>
#include <string_view>

// A grid written as it looks: eleven rows of eleven letters, top row first.
// Returns the cells column-major, as the game keeps them.
inline std::string GridFromRows(std::initializer_list<std::string_view> rows)
{
    std::string cells(tarnwick::kCellCount, ' ');
    int r = 0;
    for (std::string_view row : rows) {
        for (int c = 0; c < tarnwick::kGridSize; ++c)
            cells[tarnwick::CellIndex({c, r})] = row[c];
        ++r;
    }
    return cells;
}
