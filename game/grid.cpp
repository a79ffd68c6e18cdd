/*
 * Draws, permutes and lays out the letters of a grid, with all chance coming through Random. A
 * shuffled layout takes two steps: ShuffleLetters orders the letters, then LayRowByRow places
 * them.
 */
#include "grid.h"

#include <stdexcept>

namespace tarnwick {

int Random(RandomEngine& random, int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(random);
}

std::string GenerateLetters(RandomEngine& random, std::string_view tiles)
{
    const int n = static_cast<int>(tiles.size());
    std::string letters;
    letters.reserve(kCellCount);
    for (int i = 0; i < kCellCount; ++i)
        letters.push_back(tiles[Random(random, n)]);
    return letters;
}

std::string ShuffleLetters(std::string_view text, RandomEngine& random)
{
    constexpr char kTaken = '0';
    if (text.find(kTaken) != std::string_view::npos)
        throw std::invalid_argument("ShuffleLetters: text holds the marker '0'");

    const int n = static_cast<int>(text.size());
    std::string work(text);
    std::string result;
    result.reserve(text.size());
    for (int remaining = n; remaining > 0;) {
        // Hitting a taken position costs another draw, so the last of 121 letters takes 121 draws
        // on average. Drawing differently would change what a given seed yields.
        const int i = Random(random, n);
        if (work[i] == kTaken)
            continue;
        result.push_back(work[i]);
        work[i] = kTaken;
        --remaining;
    }
    return result;
}

std::string LayRowByRow(std::string_view shuffled)
{
    std::string cells(kCellCount, ' ');
    // The second character, k = 1, belongs to column 1, row 0, and so lands at index 11.
    for (int k = 0; k < kCellCount; ++k)
        cells[CellIndex({k % kGridSize, k / kGridSize})] = shuffled[k];
    return cells;
}

}  // namespace tarnwick
