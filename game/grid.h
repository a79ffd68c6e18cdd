#pragma once

#include <random>
#include <string>
#include <string_view>

namespace tarnwick {

inline constexpr int kGridSize = 11;
inline constexpr int kCellCount = kGridSize * kGridSize;

/// A grid position, column first; (-1, -1) is no cell.
struct Cell {
    int column = -1;
    int row = -1;
    friend constexpr bool operator==(Cell, Cell) = default;
};

inline constexpr Cell kNoCell{-1, -1};

constexpr bool IsOnGrid(Cell cell)
{
    return cell.column >= 0 && cell.column < kGridSize && cell.row >= 0 && cell.row < kGridSize;
}

/// Index of @p cell in a column-major string: column 0 rows 0 to 10, then column 1...
/// @pre IsOnGrid(cell)
constexpr int CellIndex(Cell cell) { return cell.column * kGridSize + cell.row; }

/// Whether @p cell lies in the 3 x 3 block centred on @p last (@p last included);
/// never when @p last is kNoCell.
constexpr bool CellIsNeighbour(Cell last, Cell cell)
{
    if (last == kNoCell)
        return false;
    const int dc = cell.column - last.column;
    const int dr = cell.row - last.row;
    return dc >= -1 && dc <= 1 && dr >= -1 && dr <= 1;
}

/// The picking rule: the first pick anywhere, never the same cell twice in a
/// row, otherwise only a neighbour of the last pick.
constexpr bool AcceptsPick(Cell last, Cell cell)
{
    if (!IsOnGrid(cell))
        return false;
    if (last == kNoCell)
        return true;
    return cell != last && CellIsNeighbour(last, cell);
}

/// The game's source of chance; callers seed it (the window from the clock, tests with a constant).
using RandomEngine = std::mt19937;

/// A uniform integer in 0 ... n-1. @pre n > 0
int Random(RandomEngine& random, int n);

/// The English tiles.
inline constexpr std::string_view kEnglishLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

/// 121 letters, column by column, each drawn independently and uniformly from
/// @p letters (A to Z unless a language says otherwise), one Random(size) a cell.
/// @pre !letters.empty()
std::string GenerateLetters(RandomEngine& random, std::string_view letters = kEnglishLetters);

/// A random permutation of @p text, by rejection sampling: every draw is over the
/// full length, and a drawn character is replaced by the marker '0'.
/// @pre @p text holds no '0' (a grid never does).
/// @throws std::invalid_argument when it does, rather than drawing forever.
std::string ShuffleLetters(std::string_view text, RandomEngine& random);

/// The cells after a Shuffle: the characters of @p shuffled written row by row
/// ((0,0), (1,0) ... (10,0), (0,1) ...), returned column-major like the pool.
/// @pre shuffled.size() == kCellCount
std::string LayRowByRow(std::string_view shuffled);

}  // namespace tarnwick
