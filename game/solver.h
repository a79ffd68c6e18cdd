#pragma once

#include "dictionary.h"
#include "grid.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// A word a player could have had accepted on a grid.
struct GridWord {
    std::string word;        ///< upper case
    int points = 0;
    std::vector<Cell> path;  ///< one walk that spells it, by the picking rule
};

struct GridWords {
    std::vector<GridWord> words;  ///< by points, most first, then alphabetically
    int maxScore = 0;             ///< every word found once
};

/// Finds every word of a grid: words of three letters or more from the
/// dictionary that a walk over the cells spells (each step to a different cell
/// in the 3 x 3 block of the one before; cells may be visited again) and whose
/// letters the pool holds often enough.
///
/// The word list is read once into a trie; each grid is then walked with the
/// set of cells a prefix can end on, as a bit set shifted to its neighbours.
class Solver {
public:
    explicit Solver(const Dictionary& dictionary);

    /// @param cells the letters as they stand, column-major (see CellIndex)
    /// @param letterPool the letters a word may draw on
    /// @pre cells.size() == kCellCount
    [[nodiscard]] GridWords Solve(std::string_view cells, std::string_view letterPool) const;

    [[nodiscard]] std::size_t TrieNodes() const { return nodes_.size(); }

private:
    struct Node {
        std::int32_t firstChild = -1;
        std::int32_t nextSibling = -1;
        bool isWord = false;
        char letter = 0;  // 'a' to 'z'
    };

    void Insert(std::string_view word);

    std::vector<Node> nodes_;
};

}  // namespace tarnwick
