#pragma once

#include "grid.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// A word's walk over the grid told in words, for a player who cannot see it:
/// the first letter with its column and row (numbered from 1), then each next
/// letter with the direction of its step, for example
/// "T column 5, row 3, then O down, then P down right". A step onto a cell
/// visited before adds which letter was there first ("then A left, back to
/// letter 1"); a step that is not to a neighbour gives the column and row again.
/// Empty for no letters.
/// @pre letters.size() == cells.size(); only the shorter length is told otherwise.
std::string PathInWords(std::string_view letters, const std::vector<Cell>& cells);

}  // namespace tarnwick
