#pragma once

#include "dictionary.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

inline constexpr int kShortestWord = 3;

/// 10 points a letter for three letters, 5 more for each letter up to eight, 40 from nine on; 0 below three.
constexpr int PointsPerLetter(std::size_t letters)
{
    if (letters < kShortestWord)
        return 0;
    if (letters >= 9)
        return 40;
    return 10 + 5 * static_cast<int>(letters - kShortestWord);
}

constexpr int WordPoints(std::size_t letters) { return static_cast<int>(letters) * PointsPerLetter(letters); }

/// What a submission came to, in the order the checks run.
enum class Verdict { TooShort, IllegalLetters, NotInWordList, AlreadyFound, Accepted };

struct Submission {
    Verdict verdict = Verdict::TooShort;
    std::string word;  ///< trimmed, upper case
    int points = 0;    ///< only when accepted
};

/// 1-based position of the first @p letter in @p pool, both compared in upper case; 0 when absent.
std::size_t FindLetter(char letter, std::string_view pool);

/// Whether every letter of @p word can be taken from its own copy in @p pool.
/// Works on a copy of the pool in which each used letter is blanked.
bool HasLettersIn(std::string_view word, std::string_view pool);

/// Checks a typed word: length, letters against @p letterPool, the word list, then @p found
/// (upper-case words already accepted this game). Changes nothing.
Submission CheckWord(std::string_view typed, std::string_view letterPool, const Dictionary& dictionary,
                     const std::vector<std::string>& found);

/// Whether @p word replaces @p longest: only when none is set or it has strictly more letters.
constexpr bool IsNewLongest(std::string_view longest, std::string_view word)
{
    return longest.empty() || word.size() > longest.size();
}

}  // namespace tarnwick
