/*
 * Builds the sentence for a walk in one pass, comparing each cell with the one before it. A step
 * to a neighbour becomes a direction; the first letter, and any step that has no direction, is
 * placed by column and row instead.
 */
#include "pathwords.h"

#include "text.h"

#include <algorithm>

namespace tarnwick {

namespace {

// As the grid's cells tell their place to a screen reader.
std::string Position(Cell cell)
{
    return "column " + std::to_string(cell.column + 1) + ", row " + std::to_string(cell.row + 1);
}

// "up", "down right" ...; empty unless @p to is one step from @p from.
std::string Direction(Cell from, Cell to)
{
    const int dc = to.column - from.column;
    const int dr = to.row - from.row;
    // The empty string tells PathInWords to give the position instead; repeating the same cell
    // counts as no direction too.
    if (from == to || dc < -1 || dc > 1 || dr < -1 || dr > 1)
        return {};
    const char* vertical = dr < 0 ? "up" : dr > 0 ? "down" : "";
    const char* horizontal = dc < 0 ? "left" : dc > 0 ? "right" : "";
    std::string direction = vertical;
    if (*vertical && *horizontal)
        direction += ' ';
    return direction + horizontal;
}

}  // namespace

std::string PathInWords(std::string_view letters, const std::vector<Cell>& cells)
{
    const std::size_t n = std::min(letters.size(), cells.size());
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string direction = i == 0 ? std::string() : Direction(cells[i - 1], cells[i]);
        if (i > 0)
            text += ", then ";
        text += ToUpper(letters[i]);
        text += ' ';
        text += direction.empty() ? Position(cells[i]) : direction;
        // The search ends before i, so a cell cannot match itself. For cells A, B, A the third
        // letter finds index 0 and adds "back to letter 1".
        const auto first = std::find(cells.begin(), cells.begin() + std::ptrdiff_t(i), cells[i]);
        if (first != cells.begin() + std::ptrdiff_t(i))
            text += ", back to letter " + std::to_string(first - cells.begin() + 1);
    }
    return text;
}

}  // namespace tarnwick
