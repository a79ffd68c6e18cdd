#pragma once

#include "cellset.h"
#include "grid.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// The word being built and the walk it takes over the grid, under the picking
/// rule. A typed letter is kept as every cell where some walk spelling the word
/// so far can end, so a letter the grid can take is never refused because an
/// earlier one was shown on the wrong copy; a picked cell is kept as itself.
///
/// One walk is shown, chosen from the first letter on: each letter stays on
/// the cell shown for it before when the word can still go on from there,
/// else takes the first such cell in reading order. So the shown walk moves
/// only as far as the new letter needs.
class Trace {
public:
    /// Appends @p letter (either case) when some walk over @p cells spells the
    /// word and then the letter. @return whether it was taken.
    /// @pre cells.size() == kCellCount, column-major
    bool Type(std::string_view cells, char letter);

    /// Appends @p cell, which holds @p letter, as the player picked it.
    /// @pre AcceptsPick(Last(), cell)
    void Pick(Cell cell, char letter);

    /// Removes the last letter; the shorter word is traced again.
    void Backspace();

    /// Forgets the word.
    void Clear();

    /// Keeps each letter on the cell it is shown on, as picks: the letters
    /// have moved, and the cells the trace knew hold others now.
    void Hold();

    /// The letters taken, upper case as typed or as the grid shows them.
    [[nodiscard]] const std::string& Word() const { return word_; }
    /// The walk shown, one cell per letter.
    [[nodiscard]] const std::vector<Cell>& Path() const { return path_; }
    /// The shown walk's last cell, or kNoCell for no word.
    [[nodiscard]] Cell Last() const { return path_.empty() ? kNoCell : path_.back(); }

private:
    void Show();

    std::string word_;
    std::vector<CellSet> ends_;  // per letter: the cells where a walk spelling the word up to it can end
    std::vector<Cell> path_;
};

}  // namespace tarnwick
