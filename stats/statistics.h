#pragma once

#include "gamerecord.h"
#include "store.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace stats {

/// How many of the latest games the score chart shows.
inline constexpr int kRecentGames = 30;

/// The word of the history that scored most; of equal ones, the first alphabetically.
struct BestWord {
    QString word;
    int points = 0;
    QDateTime ended;  ///< when the game that found it ended
};

/// Scores from @c from to @c to, both included, and how many games scored them.
struct ScoreBucket {
    int from = 0;
    int to = 0;
    int games = 0;
};

/// What the Statistics window shows, from every game of a history.
struct Figures {
    int games = 0;
    int timed = 0;
    int untimed = 0;
    double averageScore = 0;  ///< of every game, timed or not
    int bestScore = 0;
    QDateTime bestScoreEnded;  ///< the first game to reach bestScore
    std::optional<BestWord> bestWord;  ///< none when no game found a word
    double wordsPerGame = 0;
    /// The sum of the scores over the sum of the best scores, of the games
    /// whose best score is known (above 0): a long game weighs more than a
    /// short one, as its points do. None when no game's best is known.
    std::optional<double> shareOfBest;
    std::optional<int> todaysResult;  ///< the score of the day's result game on today's grid
    /// Consecutive days with a result on the day's grid, ending today, or
    /// yesterday while today has none yet.
    int streak = 0;
    std::vector<int> recentScores;  ///< of the last kRecentGames games, oldest first
    std::vector<ScoreBucket> histogram;  ///< from 0 up to the best score, empty buckets included
};

/// The figures of @p games, in any order (they are taken by the time each ended).
/// @param today the player's local date, for the day's result and the streak
[[nodiscard]] Figures Compute(const std::vector<history::GameRecord>& games, const QDate& today = {});

/// The same figures from a history's sums (see history::Store::Sum, asked with kRecentGames).
[[nodiscard]] Figures FiguresOf(const history::Summary& sum, const QDate& today = {});

/// Indexes into @p games, the game that ended last first; equal times by the store's key, highest first.
[[nodiscard]] std::vector<std::size_t> NewestFirst(const std::vector<history::GameRecord>& games);

/// The width of the histogram's buckets for scores up to @p best: 10, 20, 50, 100, 200, 500 ...,
/// the smallest that needs at most ten buckets.
[[nodiscard]] int BucketWidth(int best);

/// The figures as captions and values, in the order the window shows them.
[[nodiscard]] std::vector<std::pair<QString, QString>> FigureRows(const Figures& figures);

/// A bucket as its range of scores, e.g. "1200–1399".
[[nodiscard]] QString BucketLabel(const ScoreBucket& bucket);

/// The score chart in words, for those who cannot see it.
[[nodiscard]] QString TrendText(const Figures& figures);

/// The histogram in words, for those who cannot see it.
[[nodiscard]] QString HistogramText(const Figures& figures);

/// What the window says instead of figures when there are no games.
inline QString NoGamesText()
{
    return QStringLiteral("No games yet: finish a game and it will be counted here.");
}

}  // namespace stats
