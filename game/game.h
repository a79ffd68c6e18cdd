#pragma once

#include "clock.h"
#include "dictionary.h"
#include "grid.h"
#include "scoring.h"
#include "trace.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// A game as a review judges it: what was shown while its clock ran, not what
/// a Shuffle after the end lays out for exploring.
struct PlayedGame {
    std::vector<std::string> layouts;  ///< column-major, oldest first
    std::string letterPool;            ///< the letters a word may draw on
    std::vector<std::string> found;    ///< accepted words, upper case
    std::string shown;                 ///< the layout paths are drawn on; may be one made later
};

/// The state of one game and the rules that change it. The window shows it;
/// it knows nothing of the window.
class Game {
public:
    /// A new game: fresh letters, the full clock, no pick, no score, no words.
    /// @p letters: the tiles to draw from (see GenerateLetters).
    void Generate(RandomEngine& random, std::string_view letters = kEnglishLetters);

    /// A new game on the given letters, column by column.
    /// @pre letters.size() == kCellCount
    void Start(std::string letters);

    /// Lays the pool's letters out afresh, row by row. The pool, the word being
    /// built and its walk (held where it is, see Trace::Hold), the score and
    /// the clock stay; before the first game nothing changes.
    void Shuffle(RandomEngine& random);

    /// Shows the pool's letters in the given layout, column by column, as a
    /// Shuffle would; before the first game nothing changes.
    /// @pre cells is a permutation of LetterPool()
    void Rearrange(std::string cells);

    /// Takes @p cell as the next letter if the picking rule allows it, from
    /// LastCell(). @return whether it was taken.
    bool Pick(Cell cell);

    /// Takes @p letter (either case) as the next letter if some walk over the
    /// cells spells the word with it, each step by the picking rule from the
    /// letters picked before (see Trace). @return whether it was taken; never
    /// before the first game.
    bool Type(char letter);

    /// Removes the last letter of the word being built.
    void Backspace();

    /// Forgets the word being built.
    void ClearWord();

    struct SubmitResult {
        Submission submission;
        bool newLongest = false;
    };

    /// Ends the word being built: it and the last pick are forgotten, then
    /// @p typed is checked and, when accepted, listed and scored.
    SubmitResult Submit(std::string_view typed, const Dictionary& dictionary);

    /// One second of a timed game; none passes while paused. @return whether time is up.
    bool Tick();

    /// Why a running game may stand still: the player's own pause, and each
    /// window that holds the clock while it is open. While paused the letters
    /// are not shown, the clock holds, and picks and typing are refused.
    /// Only a running game (started, not ended) pauses; Start and End clear both.
    /// @return whether the game is now paused by the player.
    bool TogglePause();
    /// A window holds the clock (nested holds count); Release lets it go.
    void Hold();
    void Release();
    [[nodiscard]] bool Running() const { return !cells_.empty() && !ended_; }
    [[nodiscard]] bool Paused() const { return pausedByPlayer_ || holds_ > 0; }
    [[nodiscard]] bool PausedByPlayer() const { return pausedByPlayer_; }

    /// The game is over (its clock ran out, or it was stopped): layouts shown
    /// from now on are for exploring and no longer part of what was played.
    /// Once over it stays over until the next Start; a second End changes nothing.
    void End();
    [[nodiscard]] bool Ended() const { return ended_; }

    /// The game as it was played: the layouts shown until End (all of them while
    /// it runs), the pool, the words accepted, and the layout shown now.
    [[nodiscard]] PlayedGame Played() const;

    /// Letter of @p cell, or '\0' before the first game. @pre IsOnGrid(cell)
    [[nodiscard]] char LetterAt(Cell cell) const;

    /// The cells, column-major; empty before the first game.
    [[nodiscard]] const std::string& Cells() const { return cells_; }
    /// The letters as generated, column by column; empty before the first game.
    [[nodiscard]] const std::string& LetterPool() const { return letterPool_; }
    /// Every layout this game has shown, column-major, oldest first: the letters
    /// as generated, then one for each Shuffle, also those after End; the last is
    /// Cells(). Empty before the first game.
    [[nodiscard]] const std::vector<std::string>& Arrangements() const { return arrangements_; }
    /// The last cell of the walk shown for the word being built; kNoCell for none.
    [[nodiscard]] Cell LastCell() const { return trace_.Last(); }
    /// The word being built, upper case, and the walk shown for it.
    [[nodiscard]] const std::string& Word() const { return trace_.Word(); }
    [[nodiscard]] const std::vector<Cell>& Path() const { return trace_.Path(); }
    [[nodiscard]] int Score() const { return score_; }
    [[nodiscard]] int SecondsLeft() const { return secondsLeft_; }
    [[nodiscard]] const std::string& LongestWord() const { return longestWord_; }
    /// Accepted words in upper case, in the order accepted.
    [[nodiscard]] const std::vector<std::string>& FoundWords() const { return foundWords_; }

private:
    std::string cells_;
    std::string letterPool_;
    std::vector<std::string> arrangements_;
    std::size_t playedLayouts_ = 0;  // how many of arrangements_ were shown before End
    bool ended_ = false;
    bool pausedByPlayer_ = false;
    int holds_ = 0;
    std::vector<std::string> foundWords_;
    std::string longestWord_;
    int secondsLeft_ = 0;
    Trace trace_;
    int score_ = 0;
};

}  // namespace tarnwick
