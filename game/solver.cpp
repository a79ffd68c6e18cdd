#include "solver.h"

#include "cellset.h"
#include "scoring.h"
#include "text.h"

#include <algorithm>
#include <array>

namespace tarnwick {

namespace {

// Both lists' words, each once, alphabetically. @pre each list alphabetical, each word once.
// A word in both is found if either says so, and keeps whichever path is given.
std::vector<GridWord> Union(std::vector<GridWord> a, std::vector<GridWord> b)
{
    std::vector<GridWord> out;
    out.reserve(a.size() + b.size());
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() || j != b.end()) {
        if (j == b.end() || (i != a.end() && i->word < j->word)) {
            out.push_back(std::move(*i++));
        } else if (i == a.end() || j->word < i->word) {
            out.push_back(std::move(*j++));
        } else {
            out.push_back(std::move(*i++));
            out.back().found = out.back().found || j->found;
            if (out.back().path.empty())
                out.back().path = std::move(j->path);
            ++j;
        }
    }
    return out;
}

// Words in alphabetical order, ranked by points and totalled.
GridWords Ranked(std::vector<GridWord> words)
{
    GridWords result;
    result.words = std::move(words);
    std::stable_sort(result.words.begin(), result.words.end(),
                     [](const GridWord& a, const GridWord& b) { return a.points > b.points; });
    for (const GridWord& w : result.words) {
        result.maxScore += w.points;
        if (w.found) {
            ++result.foundCount;
            result.foundPoints += w.points;
        }
    }
    return result;
}

struct Walk {
    // By the letter's byte, as a capital.
    std::array<CellSet, 256> letterCells{};
    std::array<int, 256> available{};
    std::array<int, 256> used{};
    std::vector<CellSet> reach;  // per depth: the cells where a walk spelling the prefix can end
    std::string prefix;
    std::vector<GridWord> found;

    // One walk back from any end cell: each earlier cell must neighbour the one after it.
    std::vector<Cell> Path() const
    {
        std::vector<Cell> path(prefix.size());
        int bit = LowestBit(reach.back());
        path.back() = CellOf(bit);
        for (std::size_t i = prefix.size() - 1; i-- > 0;) {
            bit = LowestBit(reach[i] & Neighbours(CellSet(1) << bit));
            path[i] = CellOf(bit);
        }
        return path;
    }
};

}  // namespace

Solver::Solver(const Dictionary& dictionary)
{
    nodes_.emplace_back();
    std::string word;
    for (std::size_t i = 0; i < dictionary.Count(); ++i) {
        const std::string_view entry = dictionary.Entry(i);
        if (entry.size() < kShortestWord || entry.size() > kCellCount)
            continue;
        word = ToLower(entry);
        if (std::all_of(word.begin(), word.end(), [](char c) { return IsGridLetter(c); }))
            Insert(word);
    }
}

void Solver::Insert(std::string_view word)
{
    std::int32_t node = 0;
    for (char letter : word) {
        // Children are kept in letter order, so words come out alphabetically.
        std::int32_t previous = -1;
        std::int32_t child = nodes_[node].firstChild;
        while (child >= 0 && nodes_[child].letter < letter) {
            previous = child;
            child = nodes_[child].nextSibling;
        }
        if (child < 0 || nodes_[child].letter != letter) {
            const auto index = static_cast<std::int32_t>(nodes_.size());
            nodes_.push_back({-1, child, false, letter});
            (previous < 0 ? nodes_[node].firstChild : nodes_[previous].nextSibling) = index;
            child = index;
        }
        node = child;
    }
    nodes_[node].isWord = true;
}

GridWords Solver::Solve(std::string_view cells, std::string_view letterPool) const
{
    return Ranked(FindWords(cells, letterPool, true));
}

std::vector<GridWord> Solver::FindWords(std::string_view cells, std::string_view letterPool, bool withPaths) const
{
    Walk walk;
    for (int column = 0; column < kGridSize; ++column) {
        for (int row = 0; row < kGridSize; ++row) {
            const char letter = ToUpper(cells[CellIndex({column, row})]);
            if (IsGridLetter(letter))
                walk.letterCells[static_cast<unsigned char>(letter)] |= CellSet(1) << Bit({column, row});
        }
    }
    for (char c : letterPool) {
        c = ToUpper(c);
        if (IsGridLetter(c))
            ++walk.available[static_cast<unsigned char>(c)];
    }

    // Depth-first over the trie; a branch ends when no cell or no copy of its letter is left.
    auto visit = [&](auto&& self, std::int32_t parent) -> void {
        for (std::int32_t n = nodes_[parent].firstChild; n >= 0; n = nodes_[n].nextSibling) {
            const Node& node = nodes_[n];
            const int letter = static_cast<unsigned char>(ToUpper(node.letter));
            if (walk.used[letter] >= walk.available[letter])
                continue;
            const CellSet reach =
                walk.letterCells[letter] & (walk.reach.empty() ? kAllCells : Neighbours(walk.reach.back()));
            if (!reach)
                continue;
            ++walk.used[letter];
            walk.reach.push_back(reach);
            walk.prefix.push_back(ToUpper(node.letter));
            if (node.isWord) {
                walk.found.push_back({walk.prefix, WordPoints(walk.prefix.size()),
                                      withPaths ? walk.Path() : std::vector<Cell>{}});
            }
            self(self, n);
            walk.prefix.pop_back();
            walk.reach.pop_back();
            --walk.used[letter];
        }
    };
    visit(visit, 0);
    return std::move(walk.found);
}

GridWords Solver::SolveGame(const Game& game) const
{
    return SolvePlayed(game.Played());
}

GridWords Solver::SolvePlayed(const PlayedGame& played) const
{
    const auto isLayout = [](const std::string& layout) { return layout.size() == std::size_t(kCellCount); };
    const bool hasShown = isLayout(played.shown);
    const bool shownWasPlayed =
        hasShown && std::find(played.layouts.begin(), played.layouts.end(), played.shown) != played.layouts.end();

    std::vector<GridWord> words;
    for (const std::string& layout : played.layouts) {
        // A path is only worth showing on the letters the player sees: the shown layout comes with paths below.
        if (isLayout(layout) && !(shownWasPlayed && layout == played.shown))
            words = Union(std::move(words), FindWords(layout, played.letterPool, false));
    }
    if (shownWasPlayed)
        words = Union(std::move(words), FindWords(played.shown, played.letterPool, true));

    std::vector<std::string> accepted = played.found;
    std::sort(accepted.begin(), accepted.end());
    accepted.erase(std::unique(accepted.begin(), accepted.end()), accepted.end());
    std::vector<GridWord> found;
    found.reserve(accepted.size());
    for (std::string& word : accepted) {
        const int points = WordPoints(word.size());
        found.push_back({std::move(word), points, {}, true});
    }
    words = Union(std::move(words), std::move(found));

    if (hasShown && !shownWasPlayed) {
        // Laid out after the end: it lends paths to the game's words, found ones too, and adds none.
        const std::vector<GridWord> later = FindWords(played.shown, played.letterPool, true);
        auto from = later.begin();
        for (GridWord& word : words) {
            from = std::lower_bound(from, later.end(), word.word,
                                    [](const GridWord& w, const std::string& s) { return w.word < s; });
            if (from != later.end() && from->word == word.word)
                word.path = from->path;
        }
    }
    return Ranked(std::move(words));
}

}  // namespace tarnwick
