/*
 * Turns a date into the day's letters, and the outcome of a game into one line to share.
 * DailyLetters seeds a generator with the day number and draws one tile per cell through
 * UniformBelow, so the same date and tiles give the same grid. DailyResultLine only formats what
 * it is given, with ShareText working out the percentage.
 */
#include "daily.h"

#include "grid.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace tarnwick {

std::uint64_t UniformBelow(SplitMix64& random, std::uint64_t n)
{
    // 2^64 mod n: the draws from 2^64 minus it on fall into a block of n that is cut short.
    const std::uint64_t excess = (std::numeric_limits<std::uint64_t>::max() % n + 1) % n;
    for (;;) {
        const std::uint64_t value = random.Next();
        // For n = 26 the excess is 16, so only the top 16 values are drawn again. An excess of 0
        // needs its own test: the bound would wrap to 0 and refuse every draw.
        if (excess == 0 || value < std::uint64_t(0) - excess)
            return value % n;
    }
}

std::string DailyLetters(Date date, std::string_view tiles)
{
    SplitMix64 random(static_cast<std::uint64_t>(DaysSinceEpoch(date)));
    std::string letters;
    letters.reserve(kCellCount);
    for (int cell = 0; cell < kCellCount; ++cell)
        letters.push_back(tiles[UniformBelow(random, tiles.size())]);
    return letters;
}

namespace {

// A whole percent from 10 % on; below it one decimal, so a modest score does not read as nothing.
std::string ShareText(int score, int bestScore)
{
    if (score >= bestScore)
        return "100";
    if (score <= 0)
        return "0";
    // Adding half the divisor rounds to the nearest tenth: 1360 of 46930 gives 2766930 / 93860 =
    // 29, shown as 2.9.
    const long long tenths = (2000LL * score + bestScore) / (2LL * bestScore);
    if (tenths == 0)
        return "<0.1";
    if (tenths < 100)
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    // The score is still short of the best here, so 996 of 1000, which rounds to 100, is held at
    // 99.
    return std::to_string(std::min<long long>(99, (200LL * score + bestScore) / (2LL * bestScore)));
}

}  // namespace

std::string DailyResultLine(Date date, int score, int words, std::string_view longestWord, int bestScore,
                            bool practice, std::string_view language)
{
    char day[32];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.year, date.month, date.day);
    std::string line = "Tarnwick " + (language.empty() ? std::string() : std::string(language) + " ") + std::string(day)
        + (practice ? " practice" : "") + ": " + std::to_string(score) + (score == 1 ? " point, " : " points, ")
        + (words == 0 ? std::string("no words") : std::to_string(words) + (words == 1 ? " word" : " words"));
    if (words > 0 && !longestWord.empty())
        line += ", longest " + std::string(longestWord);
    if (bestScore > 0)
        line += " (" + ShareText(score, bestScore) + "% of " + std::to_string(bestScore) + ")";
    return line;
}

}  // namespace tarnwick
