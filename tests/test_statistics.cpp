/*
 * Checks the numbers and texts that stats derives from finished games, using histories built in
 * memory, so no store or window takes part. Game makes each record from a day number counted from
 * kFirstDay, which lets the tables give expected dates as plain day numbers. Qt Test runs a
 * function ending in _data first, then calls its namesake once per row, and columns are matched by
 * name. Compute turns a history into Figures; FigureRows, TrendText and HistogramText then word
 * that result. Tests share only constants, so they can run in any order.
 */
#include "statistics.h"
#include "statisticsloader.h"

#include "grid.h"
#include "solver.h"

#include <QTest>

#include <climits>

using history::GameRecord;

// Lets a data table hold a whole history in one column, for QFETCH to take out again by type.
Q_DECLARE_METATYPE(std::vector<GameRecord>)

namespace {

// Fixed and in UTC, so days added to it are 24 hours apart whatever the machine's time zone.
const QDateTime kFirstDay(QDate(2026, 11, 1), QTime(12, 0), Qt::UTC);

// A finished game @p day days after the first, with words of the given points.
GameRecord Game(int day, int score, std::vector<GameRecord::Word> words = {}, int bestScore = 0, bool timed = true)
{
    // Day 0 gets id 1, and each game ends five minutes after its start. A bestScore left at 0
    // stands for a best that is not known, which keeps the game out of the share.
    GameRecord game;
    game.id = day + 1;
    game.started = kFirstDay.addDays(day).addSecs(-300);
    game.ended = kFirstDay.addDays(day);
    game.timed = timed;
    game.score = score;
    game.words = std::move(words);
    game.bestScore = bestScore;
    return game;
}

}  // namespace

// The figures of a history, without a window.
class TestStatistics : public QObject {
    Q_OBJECT

private slots:
    void figures_data()
    {
        QTest::addColumn<std::vector<GameRecord>>("games");
        QTest::addColumn<int>("played");
        QTest::addColumn<int>("timed");
        QTest::addColumn<double>("average");
        QTest::addColumn<int>("best");
        QTest::addColumn<int>("bestDay");  // -1: none
        QTest::addColumn<QString>("bestWord");  // empty: none
        QTest::addColumn<double>("wordsPerGame");
        QTest::addColumn<double>("share");  // -1: not known

        // With no games the averages must come out as 0, not as a division by zero. The -1 values
        // stand for an empty optional or an invalid date; figures() translates them.
        QTest::newRow("empty history") << std::vector<GameRecord>{} << 0 << 0 << 0.0 << 0 << -1 << QString() << 0.0
                                       << -1.0;
        // Share is 90 / 300 = 0.3. All three words have 30 points, so CAT wins by the alphabet.
        QTest::newRow("one game") << std::vector<GameRecord>{Game(0, 90, {{"CAT", 30}, {"DOG", 30}, {"COD", 30}}, 300)}
                                  << 1 << 1 << 90.0 << 90 << 0 << QStringLiteral("CAT 30") << 3.0 << 0.3;
        // A share of 0 / 200 is a known 0, unlike the -1 of a history without any best score.
        QTest::newRow("one game, no word") << std::vector<GameRecord>{Game(0, 0, {}, 200)} << 1 << 1 << 0.0 << 0 << 0
                                           << QString() << 0.0 << 0.0;
        // Equal points: the first alphabetically, whichever game found it.
        QTest::newRow("best word ties") << std::vector<GameRecord>{Game(0, 130, {{"TACO", 60}, {"HOUSE", 100}}, 400),
                                                                   Game(1, 100, {{"BEACH", 100}}, 400)}
                                        << 2 << 2 << 115.0 << 130 << 0 << QStringLiteral("BEACH 100") << 1.5 << 0.2875;
        // Equal best scores: the first game that reached it.
        QTest::newRow("best score ties") << std::vector<GameRecord>{Game(3, 60, {}, 100), Game(1, 60, {}, 100),
                                                                    Game(2, 30, {}, 100)}
                                         << 3 << 3 << 50.0 << 60 << 1 << QString() << 0.0 << 0.5;
        // Only the timed count tells the kinds apart: the average is 1200 / 3 = 400, the share
        // 1200 / 3000 = 0.4, and the best score comes from an untimed game.
        QTest::newRow("untimed games count") << std::vector<GameRecord>{Game(0, 100, {}, 1000),
                                                                        Game(1, 900, {}, 1000, false),
                                                                        Game(2, 200, {}, 1000, false)}
                                             << 3 << 1 << 400.0 << 900 << 1 << QString() << 0.0 << 0.4;
        // A game whose best is not known adds neither its score nor a best to the share.
        QTest::newRow("zero best score left out of the share")
            << std::vector<GameRecord>{Game(0, 100, {}, 400), Game(1, 300, {}, 0)} << 2 << 2 << 200.0 << 300 << 1
            << QString() << 0.0 << 0.25;
        // Both games keep the default bestScore of 0, so there is nothing to divide by and the
        // share stays empty.
        QTest::newRow("no best score known") << std::vector<GameRecord>{Game(0, 100), Game(1, 50)} << 2 << 2 << 75.0
                                             << 100 << 0 << QString() << 0.0 << -1.0;
        // The best score is the highest one present, -10, not a starting value of 0. The second
        // game has no known best, so the share is -50 / 100.
        QTest::newRow("broken negative score") << std::vector<GameRecord>{Game(0, -50, {}, 100), Game(1, -10)}
                                               << 2 << 2 << -30.0 << -10 << 1 << QString() << 0.0 << -0.5;
    }

    void figures()
    {
        QFETCH(std::vector<GameRecord>, games);
        const stats::Figures f = stats::Compute(games);
        QTEST(f.games, "played");
        QTEST(f.timed, "timed");
        // The two kinds must add up to all games, so the tables need no column for untimed ones.
        QCOMPARE(f.untimed, f.games - f.timed);
        QTEST(f.averageScore, "average");
        QTEST(f.bestScore, "best");
        QFETCH(int, bestDay);
        // An empty history must give an invalid date, which equals a default QDateTime.
        QCOMPARE(f.bestScoreEnded, bestDay < 0 ? QDateTime() : kFirstDay.addDays(bestDay));
        QFETCH(QString, bestWord);
        // Word and points are joined into one string, as in "CAT 30", so that a single column
        // covers both and an empty one means no word.
        QCOMPARE(f.bestWord ? QStringLiteral("%1 %2").arg(f.bestWord->word).arg(f.bestWord->points) : QString(),
                 bestWord);
        QTEST(f.wordsPerGame, "wordsPerGame");
        QFETCH(double, share);
        QCOMPARE(f.shareOfBest.value_or(-1.0), share);
        // Holds because no row has more games than the chart keeps; the cut to kRecentGames has
        // its own test below.
        QCOMPARE(int(f.recentScores.size()), f.games);
        int bucketed = 0;
        for (const stats::ScoreBucket& bucket : f.histogram)
            bucketed += bucket.games;
        // No game may fall outside the buckets, not even one with a negative score.
        QCOMPARE(bucketed, f.games);
    }

    void daysGrid_data()
    {
        // Passed to Compute as an argument, so the results don't depend on the day the test runs.
        const QDate today(2026, 12, 16);
        // The day's grid is told by day, not by the end time: with daysAgo 0 the game ends on 11
        // December, 40 days after the first, while its day is 16 December.
        auto daily = [today](int daysAgo, int score, GameRecord::Daily kind = GameRecord::Daily::Result) {
            GameRecord game = Game(40 - daysAgo, score);
            game.daily = kind;
            game.day = today.addDays(-daysAgo);
            return game;
        };
        QTest::addColumn<std::vector<GameRecord>>("games");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("todaysResult");  // -1: none
        QTest::addColumn<int>("streak");
        QTest::newRow("no day's grid played") << std::vector<GameRecord>{Game(0, 100)} << today << -1 << 0;
        QTest::newRow("today and yesterday")
            << std::vector<GameRecord>{daily(0, 420), daily(1, 300), daily(3, 200), Game(5, 900)} << today << 420 << 2;
        // Today's grid still waits: the run up to yesterday stands.
        QTest::newRow("today not yet") << std::vector<GameRecord>{daily(1, 300), daily(2, 250)} << today << -1 << 2;
        // Practice on today's grid gives no result for today and does not lengthen the run, so
        // only yesterday counts.
        QTest::newRow("practice is no result")
            << std::vector<GameRecord>{daily(0, 500, GameRecord::Daily::Practice), daily(1, 300)} << today << -1 << 1;
        // With neither today nor yesterday played, a run that ended two days ago is worth 0,
        // however long it was.
        QTest::newRow("broken run") << std::vector<GameRecord>{daily(2, 300), daily(3, 250)} << today << -1 << 0;
        QTest::newRow("no date given") << std::vector<GameRecord>{daily(0, 300)} << QDate() << -1 << 0;
    }

    void daysGrid()
    {
        QFETCH(std::vector<GameRecord>, games);
        QFETCH(QDate, today);
        const stats::Figures f = stats::Compute(games, today);
        QFETCH(int, todaysResult);
        QCOMPARE(f.todaysResult.value_or(-1), todaysResult);
        QTEST(f.streak, "streak");
    }

    // The chart shows the latest games in the order they were played, whatever order the store gives.
    void recentScoresAreTheLatestOldestFirst()
    {
        std::vector<GameRecord> games;
        for (int day = 0; day < stats::kRecentGames + 5; ++day)
            games.push_back(Game(day, 10 * day));
        std::reverse(games.begin(), games.end());
        // Reversing alone would leave a tidy newest-first order; the swap makes sure that Compute
        // really sorts. Index 20 needs kRecentGames to be at least 16.
        std::swap(games[3], games[20]);
        const stats::Figures f = stats::Compute(games);
        QCOMPARE(int(f.recentScores.size()), stats::kRecentGames);
        // Five games more than the limit were made, so those scoring 0 to 40 drop out and 50 is
        // the oldest left.
        QCOMPARE(f.recentScores.front(), 50);
        QCOMPARE(f.recentScores.back(), 10 * (stats::kRecentGames + 4));
        // Scores rise by 10 a day, so rising scores prove the order by date.
        QVERIFY(std::is_sorted(f.recentScores.begin(), f.recentScores.end()));

        // Gives positions in games rather than copies, and covers the whole history: the last one
        // is the very first game, which the chart drops.
        const std::vector<std::size_t> newest = stats::NewestFirst(games);
        QCOMPARE(games[newest.front()].score, 10 * (stats::kRecentGames + 4));
        QCOMPARE(games[newest.back()].score, 0);
    }

    void bucketWidth_data()
    {
        // The rows fit one rule: the smallest width of 1, 2 or 5 times a power of ten, at least
        // 10, whose ten buckets reach the best score. Ten of 200 cover 0 to 1999, so 2000 needs
        // 500. For INT_MAX ten widths make 5000000000, more than an int holds.
        QTest::addColumn<int>("best");
        QTest::addColumn<int>("width");
        QTest::newRow("nothing scored") << 0 << 10;
        QTest::newRow("under a hundred") << 90 << 10;
        QTest::newRow("a hundred") << 100 << 20;
        QTest::newRow("a good game") << 1240 << 200;
        QTest::newRow("just fits ten") << 1999 << 200;
        QTest::newRow("two thousand") << 2000 << 500;
        QTest::newRow("a long untimed game") << 23450 << 5000;
        QTest::newRow("broken: negative") << -40 << 10;
        QTest::newRow("broken: largest") << INT_MAX << 500000000;
    }

    void bucketWidth()
    {
        QFETCH(int, best);
        QTEST(stats::BucketWidth(best), "width");
    }

    // Buckets run from 0 to the best score without gaps, empty ones included.
    void histogramCoversEveryScore()
    {
        // The best score, 1240, gives width 200 and falls in bucket 1240 / 200 = 6, hence seven
        // buckets. 199 still belongs to the first one, and 400 opens the third.
        const stats::Figures f = stats::Compute({Game(0, 0), Game(1, 150), Game(2, 199), Game(3, 1240), Game(4, 400)});
        QCOMPARE(int(f.histogram.size()), 7);
        QCOMPARE(f.histogram.front().from, 0);
        QCOMPARE(f.histogram.front().to, 199);
        QCOMPARE(f.histogram.front().games, 3);
        QCOMPARE(f.histogram[2].from, 400);
        QCOMPARE(f.histogram[2].games, 1);
        QCOMPARE(f.histogram[1].games, 0);
        QCOMPARE(f.histogram.back().from, 1200);
        QCOMPARE(f.histogram.back().to, 1399);
        QCOMPARE(f.histogram.back().games, 1);

        // Fault guarded: a score near the largest integer overflowed its bucket's end.
        const stats::Figures huge = stats::Compute({Game(0, INT_MAX)});
        // Width 500000000 puts this score in the bucket from 2000000000, whose end would be
        // 2499999999; it is held at INT_MAX.
        QCOMPARE(huge.histogram.back().to, INT_MAX);
        QCOMPARE(huge.histogram.back().games, 1);
    }

    void figuresAsText()
    {
        const stats::Figures f = stats::Compute({Game(0, 130, {{"TACO", 60}, {"HOUSE", 100}}, 400),
                                                 Game(1, 100, {{"BEACH", 100}}, 400, false)});
        const auto rows = stats::FigureRows(f);
        QCOMPARE(int(rows.size()), 8);
        QCOMPARE(rows[0].second, QStringLiteral("2 (1 timed, 1 untimed)"));
        QCOMPARE(rows[1].second, QStringLiteral("115"));
        // The row shows local time, so the expected date is converted the same way and holds in
        // any time zone.
        QCOMPARE(rows[2].second, QStringLiteral("130, on ") + kFirstDay.toLocalTime().toString(u"yyyy-MM-dd"));
        QCOMPARE(rows[3].second, QStringLiteral("BEACH, 100 points"));
        QCOMPARE(rows[4].second, QStringLiteral("1.5"));
        // 230 of 800 points is 0.2875, shown with one decimal.
        QCOMPARE(rows[5].second, QStringLiteral("28.8%"));
        // Compute was given no date here, so there is no result for today and the streak below is
        // 0.
        QCOMPARE(rows[6].second, QStringLiteral("not played yet"));
        QCOMPARE(rows[7].second, QStringLiteral("0"));
        QCOMPARE(stats::TrendText(f), QStringLiteral("Scores of the last 2 games, oldest first: 130, 100; "
                                                     "average of all games: 115."));
        // A best of 130 gives width 20 and seven buckets; the empty ones are spelled out too, and
        // a count of 1 takes the singular.
        QCOMPARE(stats::HistogramText(f), QStringLiteral("Games by score: 0\u201319: 0 games; 20\u201339: 0 games; "
                                                         "40\u201359: 0 games; 60\u201379: 0 games; "
                                                         "80\u201399: 0 games; 100\u2013119: 1 game; "
                                                         "120\u2013139: 1 game."));

        // One game without words or a known best: the missing values get words of their own, and
        // the trend text turns to the singular.
        const stats::Figures none = stats::Compute({Game(0, 0)});
        QCOMPARE(stats::FigureRows(none)[3].second, QStringLiteral("none yet"));
        QCOMPARE(stats::FigureRows(none)[5].second, QStringLiteral("not known"));
        QCOMPARE(stats::TrendText(none), QStringLiteral("Score of the last game: 0; average of all games: 0."));
        QCOMPARE(stats::TrendText(stats::Compute({})), stats::NoGamesText());
    }

    // A past game's review: its layouts as played, the first one's letters the pool, paths on the last.
    void pastGameAsPlayed()
    {
        GameRecord game = Game(0, 60, {{"cat", 30}, {"DOG", 30}});
        // A layout counts as whole when it has kCellCount letters. The last one and the word "cat"
        // are in lower case to show that both come out in capitals.
        const QString first(tarnwick::kCellCount, u'A');
        const QString last(tarnwick::kCellCount, u'b');
        game.layouts = {first, QStringLiteral("SHORT"), last};
        const tarnwick::PlayedGame played = stats::PlayedFrom(game);
        QCOMPARE(played.layouts.size(), std::size_t(2));  // a broken layout is left out
        QCOMPARE(played.letterPool, first.toStdString());
        QCOMPARE(played.shown, last.toUpper().toStdString());
        QCOMPARE(played.found, (std::vector<std::string>{"CAT", "DOG"}));

        // When no whole layout is left, there is no grid to show.
        game.layouts = {QStringLiteral("SHORT")};
        QVERIFY(stats::PlayedFrom(game).shown.empty());
    }
};

// Runs with a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"
