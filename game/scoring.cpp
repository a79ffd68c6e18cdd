/*
 * Judges a typed word against the letter pool, the dictionary and the words already found, where
 * the first failing check decides the verdict. CheckWord hands the capitalised word to
 * HasLettersIn, which uses up a copy of the pool through FindLetter.
 */
#include "scoring.h"

#include "text.h"

#include <algorithm>

namespace tarnwick {

std::size_t FindLetter(char letter, std::string_view pool)
{
    const char wanted = ToUpper(letter);
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (ToUpper(pool[i]) == wanted)
            return i + 1;
    }
    return 0;
}

bool HasLettersIn(std::string_view word, std::string_view pool)
{
    std::string available(pool);
    bool ok = true;
    for (char c : word) {
        const std::size_t p = FindLetter(c, available);
        // Positions are 1-based, hence the minus one. Blanking the copy makes repeats count: EEL
        // fails on its second E when the pool holds one.
        if (p > 0)
            available[p - 1] = ' ';
        else
            ok = false;
    }
    return ok;
}

Submission CheckWord(std::string_view typed, std::string_view letterPool, const Dictionary& dictionary,
                     const std::vector<std::string>& found)
{
    const std::string_view trimmed = TrimControls(typed);
    Submission result;
    result.word = ToUpper(trimmed);
    if (trimmed.size() < kShortestWord) {
        result.verdict = Verdict::TooShort;
    } else if (!HasLettersIn(result.word, letterPool)) {
        result.verdict = Verdict::IllegalLetters;
    } else if (!dictionary.Contains(ToLower(trimmed))) {
        result.verdict = Verdict::NotInWordList;
    } else if (std::any_of(found.begin(), found.end(),
                           [&](const std::string& f) { return CompareFolded(f, result.word) == 0; })) {
        result.verdict = Verdict::AlreadyFound;
    } else {
        result.verdict = Verdict::Accepted;
        // Five letters earn 20 each, 100 in all; the other verdicts leave points at 0.
        result.points = WordPoints(result.word.size());
    }
    return result;
}

}  // namespace tarnwick
