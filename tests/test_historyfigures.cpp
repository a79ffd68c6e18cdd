/*
 * Checks that the figures and game list drawn from the stored history agree with a plain
 * computation over the same games in memory. Test games are built as records, written straight
 * into an SQLite file by Put, and read back through a HistoryStore opened afterwards on the same
 * path. CompareFigures then sets the store's sums beside stats::Compute, so expected values are
 * computed, not written out by hand. Further tests cover paging, narrowing to one language while
 * the store stays open, and upgrading an older file. The seeded ManyGames supplies the bulk data,
 * and several tests rely on how its ids, end times and days are laid out.
 */
#include "gamesmodel.h"
#include "historystore.h"
#include "historytrouble.h"
#include "statistics.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using history::GameRecord;
using history::HistoryStore;

// Lets QVariant carry the whole vector, which addColumn and QFETCH need to pass the games from a
// data function to its test.
Q_DECLARE_METATYPE(std::vector<GameRecord>)

namespace {

// End times and daily dates count from this fixed UTC moment, so neither the clock nor the local
// time zone of the machine shifts them.
const QDateTime kFirstDay(QDate(2026, 11, 1), QTime(12, 0), Qt::UTC);

// Minutes run from kFirstDay to the end of the game: 3 gives an end at 12:03 and a start at 11:58.
// The longest word is simply the first in the list, whatever its length, and a null string when
// there are no words, which Put writes as empty text.
GameRecord Game(qint64 id, int minutes, int score, std::vector<GameRecord::Word> words = {}, int bestScore = 0,
                bool timed = true)
{
    GameRecord game;
    game.id = id;
    game.ended = kFirstDay.addSecs(60LL * minutes);
    game.started = game.ended.addSecs(-300);
    game.timed = timed;
    game.score = score;
    game.words = std::move(words);
    game.longestWord = game.words.empty() ? QString() : game.words.front().word;
    game.bestScore = bestScore;
    return game;
}

// The id is added as minutes, so games of the same day end at different times. For id 1 on 16
// December 2026, 45 days after kFirstDay, that is 45 * 1440 + 1 = 64801 minutes, an end at 12:01
// on that day.
GameRecord Daily(qint64 id, const QDate& day, int score, GameRecord::Daily kind = GameRecord::Daily::Result)
{
    GameRecord game = Game(id, int(kFirstDay.date().daysTo(day)) * 24 * 60 + int(id), score);
    game.daily = kind;
    game.day = day;
    game.dailyGenerator = 1;
    return game;
}

// Puts @p games in the history at @p path as they stand, ids included, in one transaction.
void Put(const QString& path, const std::vector<GameRecord>& games)
{
    (void)HistoryStore(path).GameCount();  // made and brought to the current version
    // Qt finds connections by name, so this one needs its own; it is removed at the end, which
    // lets the next call use the name again.
    const QString name = QStringLiteral("put-games");
    {
        // The database handle and the query live in this block because removeDatabase warns about
        // a connection still in use if either of them outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // One transaction spares SQLite a commit per statement, which would make 20,000 games with
        // their words and layouts very slow to write.
        QVERIFY(query.exec(QStringLiteral("BEGIN")));
        for (const GameRecord& game : games) {
            query.prepare(QStringLiteral("INSERT INTO games (id, started, ended, timed, score, name, longest_word, "
                                         "best_score, daily, day, daily_generator) VALUES (?, ?, ?, ?, ?, 'P', ?, ?, ?, ?, ?)"));
            // The values are bound by position, so their order must follow the column list. A null
            // QString would be bound as SQL NULL, hence the empty text for a missing word; a game
            // without a day does get NULL. The language is not written and stays at the column's
            // default, which the tests count as English.
            for (const QVariant& value :
                 QVariantList{game.id, game.started.toMSecsSinceEpoch(), game.ended.toMSecsSinceEpoch(),
                              game.timed ? 1 : 0, game.score, game.longestWord.isNull() ? QStringLiteral("") : game.longestWord,
                              game.bestScore, int(game.daily),
                              game.day.isValid() ? QVariant(game.day.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString)),
                              game.dailyGenerator})
                query.addBindValue(value);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
            // The index is stored with the word, so the order of the words in the record can be
            // restored on reading, as CompareGames requires.
            for (std::size_t i = 0; i < game.words.size(); ++i) {
                query.prepare(QStringLiteral("INSERT INTO words VALUES (?, ?, ?, ?)"));
                for (const QVariant& value : QVariantList{game.id, qint64(i), game.words[i].word.isNull() ? QStringLiteral("") : game.words[i].word,
                                                 game.words[i].points})
                    query.addBindValue(value);
                QVERIFY(query.exec());
            }
            for (std::size_t i = 0; i < game.layouts.size(); ++i) {
                query.prepare(QStringLiteral("INSERT INTO layouts VALUES (?, ?, ?)"));
                for (const QVariant& value : QVariantList{game.id, qint64(i), game.layouts[i]})
                    query.addBindValue(value);
                QVERIFY(query.exec());
            }
        }
        QVERIFY(query.exec(QStringLiteral("COMMIT")));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The figures from the history's sums, against the straightforward computation over every game whole.
void CompareFigures(HistoryStore& store, const std::vector<GameRecord>& games, const QDate& today)
{
    // Both sides get the same today, since the daily figures depend on it. A failing QCOMPARE
    // marks the test as failed but returns from this helper alone, so the calling test carries on.
    const stats::Figures expected = stats::Compute(games, today);
    const stats::Figures got = stats::FiguresOf(store.Sum(stats::kRecentGames), today);
    QCOMPARE(got.games, expected.games);
    QCOMPARE(stats::FigureRows(got), stats::FigureRows(expected));
    QCOMPARE(got.averageScore, expected.averageScore);
    QCOMPARE(got.wordsPerGame, expected.wordsPerGame);
    QCOMPARE(got.shareOfBest, expected.shareOfBest);
    QCOMPARE(got.bestScoreEnded, expected.bestScoreEnded);
    // Comparing presence first means that, past this line, a best word in expected implies one in
    // got, so both can be dereferenced.
    QCOMPARE(got.bestWord.has_value(), expected.bestWord.has_value());
    if (expected.bestWord)
        QCOMPARE(got.bestWord->ended, expected.bestWord->ended);
    QCOMPARE(got.recentScores, expected.recentScores);
    // The sizes must match before the loop, which indexes expected by the length of got.
    QCOMPARE(got.histogram.size(), expected.histogram.size());
    for (std::size_t i = 0; i < got.histogram.size(); ++i) {
        QCOMPARE(got.histogram[i].from, expected.histogram[i].from);
        QCOMPARE(got.histogram[i].to, expected.histogram[i].to);
        QCOMPARE(got.histogram[i].games, expected.histogram[i].games);
    }
    QCOMPARE(stats::TrendText(got), stats::TrendText(expected));
    QCOMPARE(stats::HistogramText(got), stats::HistogramText(expected));
}

// The word counts are compared before the loop, as it indexes both lists. Words and layouts must
// match in order as well as in content.
void CompareGames(const GameRecord& got, const GameRecord& expected)
{
    QCOMPARE(got.id, expected.id);
    QCOMPARE(got.ended, expected.ended);
    QCOMPARE(got.score, expected.score);
    QCOMPARE(got.words.size(), expected.words.size());
    for (std::size_t i = 0; i < got.words.size(); ++i) {
        QCOMPARE(got.words[i].word, expected.words[i].word);
        QCOMPARE(got.words[i].points, expected.words[i].points);
    }
    QCOMPARE(got.layouts, expected.layouts);
}

// A long history: 20,000 games of a few words each, a day's result on every third day.
std::vector<GameRecord> ManyGames(int count)
{
    // The fixed seed yields the same number sequence run after run, so a failure can be repeated.
    QRandomGenerator random(34);
    std::vector<GameRecord> games;
    const QDate firstDay = kFirstDay.date();
    for (int i = 0; i < count; ++i) {
        std::vector<GameRecord::Word> words;
        // The upper bound is exclusive: 0 to 4 words, of 3 to 6 letters below. A four-letter word
        // earns 40 or 41 points, so ties for the best word are common.
        const int found = random.bounded(5);
        for (int w = 0; w < found; ++w) {
            QString word;
            for (int n = random.bounded(3, 7); n > 0; --n)
                word += QChar(u'A' + random.bounded(26));
            words.push_back({word, int(word.size()) * 10 + random.bounded(2)});
        }
        // The score is summed before the words are moved into Game, since the moved-from vector
        // can no longer be relied on.
        int score = 0;
        for (const auto& w : words)
            score += w.points;
        // Some games end on the same minute: their order is their id's.
        GameRecord game = Game(i + 1, i / 2 * 7, score, std::move(words), random.bounded(3) ? score + 500 : 0,
                               random.bounded(4) != 0);
        // Ids start at 1, so the results are the games whose id % 3 is 1, and no day gets two of
        // them. The day advances by one for three games while the end time moves 7 minutes for
        // two, so a game's day and its end are unrelated here.
        if (i % 3 == 0) {
            game.daily = GameRecord::Daily::Result;
            game.day = firstDay.addDays(i / 3);
            game.dailyGenerator = 1;
        }
        QString layout;
        for (int c = 0; c < 121; ++c)
            layout += QChar(u'A' + random.bounded(26));
        game.layouts = {layout};
        games.push_back(std::move(game));
    }
    return games;
}

}  // namespace

// The Statistics window's figures and list come from the history's SQL, never from every game read whole.
class TestHistoryFigures : public QObject {
    Q_OBJECT

private slots:
    void figuresFromTheHistory_data()
    {
        const QDate today(2026, 12, 16);
        QTest::addColumn<std::vector<GameRecord>>("games");
        QTest::addColumn<QDate>("today");
        // With no games there is nothing to average or rank, and both computations must still give
        // the same figures.
        QTest::newRow("empty history") << std::vector<GameRecord>{} << today;
        QTest::newRow("one game, no word") << std::vector<GameRecord>{Game(1, 0, 0, {}, 200)} << today;
        // Equal points: the first alphabetically; the same word twice: the older game's.
        QTest::newRow("best word ties")
            << std::vector<GameRecord>{Game(1, 0, 160, {{"TACO", 60}, {"HOUSE", 100}}, 400),
                                       Game(2, 1, 200, {{"BEACH", 100}, {"HOUSE", 100}}, 400),
                                       Game(3, 2, 100, {{"BEACH", 100}, {QString(), 900}}, 400)}
            << today;
        // Equal best scores: the first game that reached it, by end and then by id.
        QTest::newRow("best score ties") << std::vector<GameRecord>{Game(4, 3, 60, {}, 100), Game(3, 3, 60, {}, 100),
                                                                    Game(2, 1, 30, {}, 100)}
                                         << today;
        // Three kinds of game in one row: timed with a best score (100 of 400), timed with a best
        // score of 0, which cannot serve as a divisor, and untimed with a best score.
        QTest::newRow("share and untimed") << std::vector<GameRecord>{Game(1, 0, 100, {}, 400), Game(2, 1, 300, {}, 0),
                                                                      Game(3, 2, 900, {}, 1000, false)}
                                           << today;
        // Scores below zero must fall into the same histogram bars, with the same bounds, on both
        // sides.
        QTest::newRow("broken negative scores")
            << std::vector<GameRecord>{Game(1, 0, -50, {}, 100), Game(2, 1, -10), Game(3, 2, 15)} << today;
        std::vector<GameRecord> many;
        // Ids fall from 100 to 56 and end times from minute 45 to minute 1, so this list is newest
        // first, where ManyGames is oldest first. Scores climb by 37 up to 1295 at i = 35, then
        // wrap to 32.
        for (int i = 0; i < 45; ++i)
            many.push_back(Game(100 - i, 45 - i, (i * 37) % 1300));
        QTest::newRow("more games than the chart") << many << today;
        // Results lie on today, one day back and three days back; the gap two days back limits the
        // run to two days. The practice game shares today's date with the result, so the two have
        // to be told apart.
        QTest::newRow("today's result and a run")
            << std::vector<GameRecord>{Daily(1, today, 420), Daily(2, today.addDays(-1), 300),
                                       Daily(3, today, 700, GameRecord::Daily::Practice), Daily(4, today.addDays(-3), 200),
                                       Game(5, 9, 900)}
            << today;
        // Results on the two days before today and none on today itself: the run reaches
        // yesterday, and today is still open.
        QTest::newRow("today not yet") << std::vector<GameRecord>{Daily(1, today.addDays(-1), 300),
                                                                  Daily(2, today.addDays(-2), 250)}
                                       << today;
    }

    void figuresFromTheHistory()
    {
        QFETCH(std::vector<GameRecord>, games);
        QFETCH(QDate, today);
        // Declared before the store, the directory is destroyed after it, so the store is gone
        // before its file is deleted.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        Put(path, games);
        HistoryStore store(path);
        CompareFigures(store, games, today);
        QCOMPARE(store.GameCount(), int(games.size()));
    }

    // At size: every game listed, newest first, the figures right, a game read whole only when asked for.
    void twentyThousandGames()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        const std::vector<GameRecord> games = ManyGames(20000);
        Put(path, games);
        HistoryStore store(path);
        // 20000 / 3 - 1 is 6665, while the last result, at i = 19998, belongs to day 6666. Today
        // therefore has a result, and so does the day after it.
        CompareFigures(store, games, kFirstDay.date().addDays(20000 / 3 - 1));

        const int count = store.GameCount();
        QCOMPARE(count, 20000);
        stats::GamesModel model(store, count);
        model.fetchMore({});
        QCOMPARE(model.rowCount(), stats::GamesModel::kPage);  // only a page until the view scrolls
        model.FetchAll();
        QCOMPARE(model.rowCount(), 20000);
        QVERIFY(!model.canFetchMore({}));
        // RowsOf gives the expected order, including games that end on the same minute, such as
        // 19999 and 20000.
        const std::vector<history::GameRow> expected = history::RowsOf(games);
        for (int row = 0; row < model.rowCount(); ++row) {
            const history::GameRow* got = model.Row(row);
            QVERIFY(got);
            // One combined check with its own message names the row and both ids, which a bare
            // QCOMPARE inside a loop would not tell.
            if (got->id != expected[std::size_t(row)].id || got->words != expected[std::size_t(row)].words
                || got->score != expected[std::size_t(row)].score || got->ended != expected[std::size_t(row)].ended
                || got->timed != expected[std::size_t(row)].timed || got->daily != expected[std::size_t(row)].daily)
                QFAIL(qPrintable(QStringLiteral("row %1 is game %2, not %3").arg(row).arg(got->id).arg(
                    expected[std::size_t(row)].id)));
        }
        QCOMPARE(model.index(0, 2).data().toString(), QString::number(expected.front().words));

        // The first id, one from the middle and the last. ManyGames numbers from 1, so game id
        // sits at index id - 1.
        for (const qint64 id : {qint64(1), qint64(9999), qint64(20000)}) {
            const std::optional<GameRecord> game = store.Game(id);
            QVERIFY(game);
            CompareGames(*game, games[std::size_t(id - 1)]);
        }
        // One past the last id: an unknown game gives an empty optional.
        QVERIFY(!store.Game(20001));
        // The day's result, read through its index, whole.
        const std::optional<GameRecord> result = store.DayResult(games[3].day);
        QVERIFY(result);
        CompareGames(*result, games[3]);
    }

    // The figures and the list of one language's games, in a history of one language or of several.
    void figuresOfOneLanguage_data()
    {
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<QString>("only");
        QTest::newRow("German of a mixed history") << true << QStringLiteral("de");
        QTest::newRow("English of a mixed history") << true << QStringLiteral("en");
        QTest::newRow("every language of a mixed history") << true << QString();
        QTest::newRow("English of an English history") << false << QStringLiteral("en");
        QTest::newRow("a language with no game") << false << QStringLiteral("sv");
    }
    void figuresOfOneLanguage()
    {
        QFETCH(bool, mixed);
        QFETCH(QString, only);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        std::vector<GameRecord> games = ManyGames(300);
        Put(path, games);
        if (mixed) {
            // These ids are exactly the daily results of ManyGames. Of 300 games, the 100 German
            // ones are all results and the 200 English ones include none, so the daily figures
            // differ sharply between the languages. The records in memory get the same change
            // below.
            RawQuery(path, QStringLiteral("UPDATE games SET language = 'de' WHERE id % 3 = 1"));
            for (GameRecord& game : games)
                game.language = game.id % 3 == 1 ? QStringLiteral("de") : QStringLiteral("en");
        }
        std::vector<GameRecord> shown = games;
        // An empty language means no narrowing, so all games stay in the expected list.
        if (!only.isEmpty())
            std::erase_if(shown, [&only](const GameRecord& game) { return game.language != only; });

        HistoryStore store(path);
        store.ShowOnly(only);
        // The last of the 300 games' results is on day 99, so today, day 100, has none yet and
        // follows directly on the run.
        CompareFigures(store, shown, kFirstDay.date().addDays(100));
        QCOMPARE(store.GameCount(), int(shown.size()));
        // The limit of 1000 exceeds the 300 games, so one call returns the whole list.
        const std::vector<history::GameRow> rows = store.GameRows(0, 1000);
        const std::vector<history::GameRow> expected = history::RowsOf(shown);
        QCOMPARE(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].id, expected[i].id);
    }

    // Fault guarded: the figures of one language, once found to need no narrowing, must narrow
    // again when a game of another language comes in, from this copy of the game or another.
    void narrowingFollowsNewGames_data()
    {
        QTest::addColumn<bool>("recordedHere");
        QTest::newRow("a game recorded by this copy") << true;
        QTest::newRow("games changed by another copy") << false;
    }
    void narrowingFollowsNewGames()
    {
        QFETCH(bool, recordedHere);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        std::vector<GameRecord> games = ManyGames(60);
        Put(path, games);
        const QDate today = kFirstDay.date().addDays(100);
        HistoryStore store(path);
        store.ShowOnly(QStringLiteral("en"));
        // This first comparison matters for more than its result: it lets the store settle that
        // English needs no narrowing while all 60 games are English. The same store object must be
        // used again below, as a new one would not carry that over.
        CompareFigures(store, games, today);
        QCOMPARE(store.GameCount(), int(games.size()));
        if (recordedHere) {
            GameRecord german = games.front();
            // The copy is of game 1, a daily result, so its id is cleared to make it a new game.
            // Its day is already taken by an English result, and the different language lets both
            // stand. The score of 99999 would upset the best score and the average if the game
            // slipped into the English figures.
            german.id = 0;
            german.language = QStringLiteral("de");
            german.score = 99999;
            QVERIFY(store.Record(german));
        } else {
            // The change goes to the file behind the open store's back. It turns 20 of the 60
            // games German, leaving 40 to be expected.
            RawQuery(path, QStringLiteral("UPDATE games SET language = 'de' WHERE id % 3 = 1"));
            std::erase_if(games, [](const GameRecord& game) { return game.id % 3 == 1; });
        }
        CompareFigures(store, games, today);
        QCOMPARE(store.GameCount(), int(games.size()));
        QCOMPARE(store.GameRows(0, 1000).size(), games.size());
    }

    // A history of the first version gains its indexes and keeps every game; a reader, which cannot
    // bring it up to date, leaves it as it is.
    void historyOfTheFirstVersion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        const std::vector<GameRecord> games = ManyGames(30);
        Put(path, games);
        // As the first version left it: no indexes for the figures, no language.
        RawQuery(path, QStringLiteral("DROP INDEX games_by_score"));
        RawQuery(path, QStringLiteral("DROP INDEX words_by_points"));
        // SQLite refuses to drop a column that an index still uses, so the indexes go before the
        // columns.
        RawQuery(path, QStringLiteral("DROP INDEX games_one_result_a_day_per_language"));
        RawQuery(path, QStringLiteral("DROP INDEX games_by_uid"));
        RawQuery(path, QStringLiteral("ALTER TABLE games DROP COLUMN uid"));
        RawQuery(path, QStringLiteral("ALTER TABLE games DROP COLUMN language"));
        // The condition limits uniqueness to results. ManyGames gives a day at most one, so the
        // index can be built on the existing rows.
        RawQuery(path, QStringLiteral("CREATE UNIQUE INDEX games_one_result_a_day ON games (day) WHERE daily = 1"));
        RawQuery(path, QStringLiteral("PRAGMA user_version = 1"));
        {
            // The reader reports 0 games although the file holds 30, so a count of 0 alone does
            // not mean an empty history; lastProblem tells the difference. The block ends the
            // reader before the writing store opens.
            HistoryStore reader(path, true);
            QCOMPARE(reader.GameCount(), 0);
            QVERIFY(!reader.lastProblem().isEmpty());
            QCOMPARE(RawQuery(path, QStringLiteral("PRAGMA user_version")).toInt(), 1);
        }
        HistoryStore store(path);
        // The games are read before the version is checked, so the upgrade has taken place by
        // then.
        QCOMPARE(store.Games().size(), games.size());
        QCOMPARE(RawQuery(path, QStringLiteral("PRAGMA user_version")).toInt(), HistoryStore::kSchemaVersion);
        QCOMPARE(RawQuery(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                               "('games_by_score', 'words_by_points')"))
                     .toInt(),
                 2);
        // The invalid date goes to both computations alike, so no game's day counts as today.
        CompareFigures(store, games, {});
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc output is included after
// this because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestHistoryFigures)
#include "test_historyfigures.moc"
