#pragma once

#include "clock.h"
#include "dictionary.h"
#include "grid.h"
#include "scoring.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// The state of one game and the rules that change it. The window shows it;
/// it knows nothing of the window.
class Game {
public:
    /// A new game: fresh letters, the full clock, no pick, no score, no words.
    void Generate(RandomEngine& random);

    /// A new game on the given letters, column by column.
    /// @pre letters.size() == kCellCount
    void Start(std::string letters);

    /// Lays the pool's letters out afresh, row by row. The pool, the last pick,
    /// the score and the clock stay; before the first game nothing changes.
    void Shuffle(RandomEngine& random);

    /// Shows the pool's letters in the given layout, column by column, as a
    /// Shuffle would; before the first game nothing changes.
    /// @pre cells is a permutation of LetterPool()
    void Rearrange(std::string cells);

    /// Takes @p cell as the next letter if the picking rule allows it.
    /// @return whether it was taken.
    bool Pick(Cell cell);

    struct SubmitResult {
        Submission submission;
        bool newLongest = false;
    };

    /// Ends the word being built: the last pick is forgotten, then the word is
    /// checked and, when accepted, listed and scored.
    SubmitResult Submit(std::string_view typed, const Dictionary& dictionary);

    /// One second of a timed game. @return whether time is up.
    bool Tick();

    /// Letter of @p cell, or '\0' before the first game. @pre IsOnGrid(cell)
    [[nodiscard]] char LetterAt(Cell cell) const;

    /// The cells, column-major; empty before the first game.
    [[nodiscard]] const std::string& Cells() const { return cells_; }
    /// The letters as generated, column by column; empty before the first game.
    [[nodiscard]] const std::string& LetterPool() const { return letterPool_; }
    /// Every layout this game has shown, column-major, oldest first: the letters
    /// as generated, then one for each Shuffle; the last is Cells(). Empty before the first game.
    [[nodiscard]] const std::vector<std::string>& Arrangements() const { return arrangements_; }
    [[nodiscard]] Cell LastCell() const { return lastCell_; }
    [[nodiscard]] int Score() const { return score_; }
    [[nodiscard]] int SecondsLeft() const { return secondsLeft_; }
    [[nodiscard]] const std::string& LongestWord() const { return longestWord_; }
    /// Accepted words in upper case, in the order accepted.
    [[nodiscard]] const std::vector<std::string>& FoundWords() const { return foundWords_; }

private:
    std::string cells_;
    std::string letterPool_;
    std::vector<std::string> arrangements_;
    std::vector<std::string> foundWords_;
    std::string longestWord_;
    int secondsLeft_ = 0;
    Cell lastCell_ = kNoCell;
    int score_ = 0;
};

}  // namespace tarnwick
