#pragma once

#include "dictionary.h"
#include "game.h"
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
    /// One walk that spells it, by the picking rule. For a whole game: on the
    /// letters now shown, and empty when only an earlier layout (or none) held it.
    std::vector<Cell> path;
    bool found = false;  ///< accepted in the game (whole games only)
};

struct GridWords {
    std::vector<GridWord> words;  ///< by points, most first, then alphabetically
    int maxScore = 0;             ///< every word found once
    int foundCount = 0;           ///< the words accepted in the game
    int foundPoints = 0;          ///< what they scored: the game's score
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

    /// Every word of a whole game as played (see Game::Played): the words of
    /// each layout it showed before its end, against its pool, and every word it
    /// accepted, even one built across a Shuffle that no layout holds. Each is
    /// listed once. A layout made after the end lends paths, never words.
    [[nodiscard]] GridWords SolveGame(const Game& game) const;

    /// Every word of @p played's layouts and every word it found, each once;
    /// paths on played.shown for the words that layout holds. A shown layout
    /// that is not among the layouts lends paths, never words. Layouts that are
    /// not kCellCount letters long hold no words.
    [[nodiscard]] GridWords SolvePlayed(const PlayedGame& played) const;

    [[nodiscard]] std::size_t TrieNodes() const { return nodes_.size(); }

private:
    struct Node {
        std::int32_t firstChild = -1;
        std::int32_t nextSibling = -1;
        bool isWord = false;
        char letter = 0;  // small letter (see ToLower)
    };

    void Insert(std::string_view word);
    /// The words of one layout, alphabetically; paths only when asked for.
    [[nodiscard]] std::vector<GridWord> FindWords(std::string_view cells, std::string_view letterPool,
                                                  bool withPaths) const;

    std::vector<Node> nodes_;
};

}  // namespace tarnwick
