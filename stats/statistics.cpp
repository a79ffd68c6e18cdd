/*
 * Turns a history of games into the numbers and sentences that the Statistics window shows.
 * Compute works from whole game records, while FiguresOf starts from sums already made by the
 * store; both fill the same Figures and share Streak and BucketWidth, so a rule changed in one
 * must be changed in the other. FigureRows, BucketLabel, TrendText and HistogramText then only
 * read a finished Figures or bucket and put it into words. Nothing is kept between calls.
 */
#include "statistics.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <numeric>

namespace stats {

namespace {

QString Day(const QDateTime& when)
{
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString Games(int count)
{
    return count == 1 ? QStringLiteral("1 game") : QStringLiteral("%1 games").arg(count);
}

// Indexes into games, oldest first; equal times by the store's key.
std::vector<std::size_t> OldestFirst(const std::vector<history::GameRecord>& games)
{
    // Sorts positions rather than the records, so the caller's vector stays untouched and no words
    // or layouts are copied.
    std::vector<std::size_t> order(games.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&games](std::size_t a, std::size_t b) {
        const history::GameRecord& x = games[a];
        const history::GameRecord& y = games[b];
        if (x.ended != y.ended)
            return x.ended < y.ended;
        return x.id < y.id;
    });
    return order;
}

// As the history counts it: the run of days with a result up to today, or up to yesterday
// while today's grid waits.
int Streak(std::vector<QDate> resultDays, const QDate& today)
{
    // The binary search below needs sorted days. A day listed twice does no harm, since the search
    // only asks whether it is there.
    std::sort(resultDays.begin(), resultDays.end());
    const auto has = [&resultDays](const QDate& day) {
        return std::binary_search(resultDays.begin(), resultDays.end(), day);
    };
    int streak = 0;
    // With results on the 3rd, 4th and 5th and today the 6th, counting starts at the 5th and gives
    // 3; without the 5th it gives 0. An invalid today stays invalid after addDays, so the loop
    // ends at once with 0.
    for (QDate day = has(today) ? today : today.addDays(-1); day.isValid() && has(day); day = day.addDays(-1))
        ++streak;
    return streak;
}

}  // namespace

// Tries 10, 20, 50, 100 and so on until the buckets are few enough. For a best of 360, width 10
// needs 37 buckets and 20 needs 19, but 50 needs 8, so 50 is returned. A negative best counts as 0
// and gives 10.
int BucketWidth(int best)
{
    static constexpr int kMostBuckets = 10;
    const qint64 top = std::max(best, 0);
    for (qint64 scale = 10;; scale *= 10) {
        for (const qint64 step : {1, 2, 5}) {
            const qint64 width = step * scale;
            // The added 1 is for the bucket that holds top itself: 99 fits ten buckets of 10, but
            // 100 would need an eleventh and so gets width 20.
            if (top / width + 1 <= kMostBuckets)
                return int(width);
        }
    }
}

Figures Compute(const std::vector<history::GameRecord>& games, const QDate& today)
{
    Figures f;
    f.games = int(games.size());
    // No games leaves the defaults, with an empty histogram and no recent scores, which the text
    // functions answer with NoGamesText. It also keeps the averages below from dividing by zero.
    if (games.empty())
        return f;

    qint64 scores = 0;
    qint64 words = 0;
    qint64 knownScores = 0;  // of the games whose best score is known
    qint64 knownBest = 0;
    bool anyScore = false;
    const std::vector<std::size_t> order = OldestFirst(games);
    // Going oldest first matters for ties: the strict comparison of scores below keeps the date of
    // the first game to reach the best one.
    for (const std::size_t index : order) {
        const history::GameRecord& game = games[index];
        ++(game.timed ? f.timed : f.untimed);
        scores += game.score;
        words += qint64(game.words.size());
        // The flag lets the first game set the best score and its date even when it scored 0 or
        // less, which the default of 0 would otherwise hide.
        if (!anyScore || game.score > f.bestScore) {
            anyScore = true;
            f.bestScore = game.score;
            f.bestScoreEnded = game.ended;
        }
        // A best score of 0 means not known. Such a game is left out of both sums, so its points
        // cannot inflate the share.
        if (game.bestScore > 0) {
            knownScores += game.score;
            knownBest += game.bestScore;
        }
        for (const history::GameRecord::Word& w : game.words) {
            if (w.word.isEmpty())
                continue;
            // Equal points go to the word that sorts first; the same word with the same points
            // keeps its earliest game.
            if (!f.bestWord || w.points > f.bestWord->points
                || (w.points == f.bestWord->points && w.word < f.bestWord->word))
                f.bestWord = BestWord{w.word, w.points, game.ended};
        }
    }
    f.averageScore = double(scores) / double(f.games);
    f.wordsPerGame = double(words) / double(f.games);
    if (knownBest > 0)
        f.shareOfBest = double(knownScores) / double(knownBest);

    std::vector<QDate> resultDays;
    for (const history::GameRecord& game : games) {
        if (game.daily != history::GameRecord::Daily::Result || !game.day.isValid())
            continue;
        resultDays.push_back(game.day);
        // Should several result games carry today's date, the last one in the order given wins.
        if (game.day == today)
            f.todaysResult = game.score;
    }
    f.streak = Streak(std::move(resultDays), today);

    const std::size_t shown = std::min(order.size(), std::size_t(kRecentGames));
    // Takes the tail of the oldest-first order: with 45 games and 30 shown, positions 15 to 44.
    for (std::size_t i = order.size() - shown; i < order.size(); ++i)
        f.recentScores.push_back(games[order[i]].score);

    const int top = std::max(f.bestScore, 0);
    const int width = BucketWidth(top);
    const int buckets = top / width + 1;
    for (int i = 0; i < buckets; ++i) {
        // Counted in 64 bits because the last bucket can end beyond int: at width 500000000 the
        // fifth runs from 2000000000 to 2499999999, and its end is cut to the largest int.
        const qint64 from = qint64(i) * width;
        f.histogram.push_back({int(from), int(std::min<qint64>(from + width - 1, std::numeric_limits<int>::max())), 0});
    }
    // The index stays in range because no score exceeds bestScore, from which the number of
    // buckets was taken.
    for (const history::GameRecord& game : games)
        ++f.histogram[std::size_t(std::max(game.score, 0) / width)].games;  // a negative score is a broken record: counted as 0
    return f;
}

// Does no sorting of games: ties for the best score and best word come already settled in the
// sums. The averages, share, streak and buckets follow the same formulas as Compute.
Figures FiguresOf(const history::Summary& sum, const QDate& today)
{
    Figures f;
    f.games = sum.games;
    if (sum.games == 0)
        return f;
    f.timed = sum.timed;
    f.untimed = sum.games - sum.timed;
    f.bestScore = sum.bestScore;
    f.bestScoreEnded = sum.bestScoreEnded;
    if (sum.hasBestWord)
        f.bestWord = BestWord{sum.bestWord, sum.bestWordPoints, sum.bestWordEnded};
    f.averageScore = double(sum.scores) / double(sum.games);
    f.wordsPerGame = double(sum.words) / double(sum.games);
    if (sum.knownBest > 0)
        f.shareOfBest = double(sum.knownScores) / double(sum.knownBest);
    std::vector<QDate> resultDays;
    for (const auto& [day, score] : sum.results) {
        resultDays.push_back(day);
        if (day == today)
            f.todaysResult = score;
    }
    f.streak = Streak(std::move(resultDays), today);
    // The store's scores are taken as oldest first, so the latest ones are at the end; any beyond
    // kRecentGames are dropped from the front.
    const std::size_t shown = std::min(sum.recentScores.size(), std::size_t(kRecentGames));
    f.recentScores.assign(sum.recentScores.end() - std::ptrdiff_t(shown), sum.recentScores.end());
    const int top = std::max(f.bestScore, 0);
    const int width = BucketWidth(top);
    for (int i = 0; i <= top / width; ++i) {
        const qint64 from = qint64(i) * width;
        f.histogram.push_back({int(from), int(std::min<qint64>(from + width - 1, std::numeric_limits<int>::max())), 0});
    }
    // Each entry is a score with the number of games that had it. The index is held to the last
    // bucket, so a score above the sum's bestScore is counted there instead of writing past the
    // histogram.
    for (const auto& [score, games] : sum.scoreCounts)
        f.histogram[std::size_t(std::min(std::max(score, 0) / width, top / width))].games += games;
    return f;
}

std::vector<std::size_t> NewestFirst(const std::vector<history::GameRecord>& games)
{
    std::vector<std::size_t> order = OldestFirst(games);
    // Reversing also turns the order of equal times round, so the higher key comes first.
    std::reverse(order.begin(), order.end());
    return order;
}

// The window puts these values into its labels by position, so a row added, removed or moved here
// needs the same change in TfrmStatistics::Figures.
std::vector<std::pair<QString, QString>> FigureRows(const Figures& f)
{
    std::vector<std::pair<QString, QString>> rows;
    rows.emplace_back(QStringLiteral("Games played"),
                      QStringLiteral("%1 (%2 timed, %3 untimed)").arg(f.games).arg(f.timed).arg(f.untimed));
    rows.emplace_back(QStringLiteral("Average score"), QString::number(qRound64(f.averageScore)));
    QString best = QString::number(f.bestScore);
    if (f.bestScoreEnded.isValid())
        best += QStringLiteral(", on ") + Day(f.bestScoreEnded);
    rows.emplace_back(QStringLiteral("Best score"), best);
    rows.emplace_back(QStringLiteral("Best word"),
                      f.bestWord ? QStringLiteral("%1, %2 points").arg(f.bestWord->word).arg(f.bestWord->points)
                                 : QStringLiteral("none yet"));
    rows.emplace_back(QStringLiteral("Words per game"), QString::number(f.wordsPerGame, 'f', 1));
    // Rounds to a tenth of a percent before formatting: a share of 0.4567 becomes 457, then 45.7%.
    rows.emplace_back(QStringLiteral("Share of the best possible score"),
                      f.shareOfBest ? QString::number(qRound64(*f.shareOfBest * 1000) / 10.0, 'f', 1) + u'%'
                                    : QStringLiteral("not known"));
    rows.emplace_back(QStringLiteral("Today's grid"),
                      f.todaysResult ? QString::number(*f.todaysResult) : QStringLiteral("not played yet"));
    rows.emplace_back(QStringLiteral("Days in a row"), QString::number(f.streak));
    return rows;
}

QString BucketLabel(const ScoreBucket& bucket)
{
    return QStringLiteral("%1\u2013%2").arg(bucket.from).arg(bucket.to);
}

QString TrendText(const Figures& f)
{
    if (f.recentScores.empty())
        return NoGamesText();
    QStringList scores;
    for (const int score : f.recentScores)
        scores << QString::number(score);
    const QString average = QString::number(qRound64(f.averageScore));
    if (scores.size() == 1)
        return QStringLiteral("Score of the last game: %1; average of all games: %2.").arg(scores.front(), average);
    return QStringLiteral("Scores of the last %1 games, oldest first: %2; average of all games: %3.")
        .arg(scores.size())
        .arg(scores.join(QStringLiteral(", ")), average);
}

QString HistogramText(const Figures& f)
{
    if (f.histogram.empty())
        return NoGamesText();
    QStringList parts;
    for (const ScoreBucket& bucket : f.histogram)
        parts << BucketLabel(bucket) + QStringLiteral(": ") + Games(bucket.games);
    return QStringLiteral("Games by score: ") + parts.join(QStringLiteral("; ")) + u'.';
}

}  // namespace stats
