#pragma once

#include "grid.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

/// Raised whenever the letters of a date change, so a record can say which
/// generator made its grid.
inline constexpr int kDailyGeneratorVersion = 1;

/// A calendar date; the caller takes it from the local clock.
struct Date {
    int year = 1970;
    int month = 1;  ///< 1 to 12
    int day = 1;    ///< 1 to 31
    friend constexpr bool operator==(Date, Date) = default;
};

/// Days from 1970-01-01 to @p date in the proleptic Gregorian calendar
/// (negative before it). @pre @p date is a real date.
constexpr std::int64_t DaysSinceEpoch(Date date)
{
    // Years counted from March, so the leap day ends a year (H. Hinnant's days_from_civil).
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

/// SplitMix64 (Steele, Lea and Flood): a 64-bit state advanced by a fixed odd
/// constant and mixed, the same on every machine and compiler.
class SplitMix64 {
public:
    explicit constexpr SplitMix64(std::uint64_t seed)
        : state_(seed)
    {
    }

    constexpr std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

/// A uniform integer in 0 ... n-1 from @p random: values in the incomplete
/// last block of n (at the top of the 64-bit range) are drawn again, so every
/// remainder is equally likely. @pre n > 0
std::uint64_t UniformBelow(SplitMix64& random, std::uint64_t n);

/// The day's grid: 121 letters, column by column, each of A to Z with
/// probability 1/26 and independent of the others, as a generated grid. The
/// date alone decides them: SplitMix64 seeded with DaysSinceEpoch(date)
/// (as a two's-complement 64-bit value), one UniformBelow(26) per cell, in
/// cell order. Changing any of this changes kDailyGeneratorVersion.
/// Another language's day's grid comes the same way from its @p letters:
/// the same seed, one UniformBelow(letters.size()) a cell.
std::string DailyLetters(Date date, std::string_view letters = kEnglishLetters);

/// The line a player shares after a game on the day's grid, e.g.
/// "Tarnwick 2026-12-16: 1360 points, 12 words, longest PARAGRAPH (2.9% of 46930)".
/// A practice game says so after the date; without words it says "no words" and
/// has no longest; the share of @p bestScore is rounded to the nearest percent
/// from 10% on and to a tenth below it ("0.3%", "<0.1%" for a sliver, "0%" for
/// nothing), never 100% unless the score reaches it; without a best score it is left out.
/// A language other than English is named before the date: "Tarnwick Deutsch 2026-12-16: ...";
/// @p longestWord and @p language are UTF-8.
std::string DailyResultLine(Date date, int score, int words, std::string_view longestWord, int bestScore,
                            bool practice = false, std::string_view language = {});

}  // namespace tarnwick
