#include "historytrouble.h"

#include "historystore.h"
#include "waitinggames.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

using history::GameRecord;
using history::HistoryStore;

Q_DECLARE_METATYPE(GameRecord::Daily)

namespace {

GameRecord SomeGame(int score = 140, const QDate& day = {})
{
    GameRecord game;
    game.started = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 0, 125), Qt::UTC);
    game.ended = game.started.addSecs(300);
    game.score = score;
    game.name = QStringLiteral("Ann O'Brien; DROP TABLE games; --");
    game.words = {{QStringLiteral("CAT"), 30}, {QStringLiteral("CATS"), 60}, {QStringLiteral("ACT"), 30},
                  {QStringLiteral("TACT"), 60}};
    game.longestWord = QStringLiteral("CATS");
    game.layouts = {QString(121, u'A'), QString(121, u'B')};
    game.bestScore = 46930;
    game.day = day;
    if (day.isValid())
        game.dailyGenerator = 1;
    return game;
}

void CompareGames(const GameRecord& got, const GameRecord& want)
{
    QCOMPARE(got.id, want.id);
    QCOMPARE(got.started, want.started);
    QCOMPARE(got.ended, want.ended);
    QCOMPARE(got.timed, want.timed);
    QCOMPARE(got.score, want.score);
    QCOMPARE(got.name, want.name);
    QCOMPARE(got.words.size(), want.words.size());
    for (std::size_t i = 0; i < want.words.size(); ++i) {
        QCOMPARE(got.words[i].word, want.words[i].word);
        QCOMPARE(got.words[i].points, want.words[i].points);
    }
    QCOMPARE(got.longestWord, want.longestWord);
    QCOMPARE(got.layouts, want.layouts);
    QCOMPARE(got.bestScore, want.bestScore);
    QCOMPARE(got.daily, want.daily);
    QCOMPARE(got.day, want.day);
    QCOMPARE(got.dailyGenerator, want.dailyGenerator);
    QCOMPARE(got.language, want.language);
}

}  // namespace

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The file sits beside the high-score journal, and only a record or a read makes it.
    void perUserFileBesideTheJournal()
    {
        const QString file = HistoryStore::PerUserFile();
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("tarnwick.history"));
        QCOMPARE(QFileInfo(file).absolutePath(),
                 QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absoluteFilePath());
        QFile::remove(file);
        {
            HistoryStore store;
            QCOMPARE(store.path(), file);
        }
        QVERIFY(!QFileInfo::exists(file));
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("daily");
        QTest::addColumn<bool>("timed");
        QTest::newRow("a generated untimed game") << false << false;
        QTest::newRow("a timed game on the day's grid") << true << true;
    }
    void roundTrip()
    {
        QFETCH(bool, daily);
        QFETCH(bool, timed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/tarnwick.history"));
        GameRecord game = SomeGame(210, daily ? QDate(2026, 12, 16) : QDate());
        game.timed = timed;
        GameRecord empty = SomeGame(0);
        empty.words.clear();
        empty.longestWord.clear();
        empty.ended = game.ended.addSecs(60);
        {
            HistoryStore store(path);
            QVERIFY(store.Record(game));
            QVERIFY(store.Record(empty));
            QVERIFY(game.id > 0);
            QCOMPARE(game.daily, daily ? GameRecord::Daily::Result : GameRecord::Daily::No);
            QCOMPARE(store.TakeReport(), QString());
        }
        HistoryStore reader(path, true);
        const std::vector<GameRecord> games = reader.Games();
        QCOMPARE(games.size(), std::size_t(2));
        CompareGames(games[0], game);
        CompareGames(games[1], empty);
    }

    void schemaIsVersionedWalWithForeignKeys()
    {
        QTemporaryDir dir;
        HistoryTrouble file(dir, QStringLiteral("none"), SomeGame());
        QVERIFY(file.seeded);
        QCOMPARE(file.Raw(QStringLiteral("PRAGMA user_version")).toInt(), HistoryStore::kSchemaVersion);
        QCOMPARE(file.Raw(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        // A word of no game is refused once foreign keys are on, as the store has them.
        QCOMPARE(file.Raw(QStringLiteral("SELECT count(*) FROM words")).toInt(), 4);
        QCOMPARE(file.Raw(QStringLiteral("SELECT count(*) FROM pragma_foreign_key_list('words')")).toInt(), 1);
    }

    // A file an older Tarnwick made with no tables yet (version 0) is brought up to date, keeping what it holds.
    void migratesAnOlderFile()
    {
        QTemporaryDir dir;
        HistoryTrouble file(dir, QStringLiteral("none"), SomeGame());
        file.Raw(QStringLiteral("CREATE TABLE notes (text TEXT)"));
        file.Raw(QStringLiteral("PRAGMA user_version = 0"));
        file.Raw(QStringLiteral("DROP TABLE layouts"));
        file.Raw(QStringLiteral("DROP TABLE words"));
        file.Raw(QStringLiteral("DROP TABLE games"));
        HistoryStore store(file.path);
        GameRecord game = SomeGame();
        QVERIFY(store.Record(game));
        QCOMPARE(store.Games().size(), std::size_t(1));
        QCOMPARE(file.Raw(QStringLiteral("PRAGMA user_version")).toInt(), HistoryStore::kSchemaVersion);
        QCOMPARE(file.Raw(QStringLiteral("SELECT count(*) FROM notes")).toInt(), 0);
    }

    // A file of the first version keeps its games, each now an English game, and takes games of any language.
    void migratesAVersionOneFileToLanguages()
    {
        QTemporaryDir dir;
        HistoryTrouble file(dir, QStringLiteral("none"), SomeGame());
        QVERIFY(file.seeded);
        // As the first version left it: no indexes for the figures, no language column, one day's
        // result over all games.
        file.Raw(QStringLiteral("DROP INDEX games_by_score"));
        file.Raw(QStringLiteral("DROP INDEX words_by_points"));
        file.Raw(QStringLiteral("DROP INDEX games_one_result_a_day_per_language"));
        file.Raw(QStringLiteral("DROP INDEX games_by_uid"));
        file.Raw(QStringLiteral("ALTER TABLE games DROP COLUMN uid"));
        file.Raw(QStringLiteral("ALTER TABLE games DROP COLUMN language"));
        file.Raw(QStringLiteral("CREATE UNIQUE INDEX games_one_result_a_day ON games (day) WHERE daily = 1"));
        file.Raw(QStringLiteral("PRAGMA user_version = 1"));
        HistoryStore store(file.path);
        std::vector<GameRecord> games = store.Games();
        QCOMPARE(games.size(), std::size_t(1));
        QCOMPARE(games[0].language, QStringLiteral("en"));
        GameRecord german = SomeGame(70);
        german.language = QStringLiteral("de");
        german.words = {{QStringLiteral("\u00c4RGER"), 100}};
        german.layouts = {QString(121, QChar(0xC4))};
        QVERIFY(store.Record(german));
        games = store.Games();
        QCOMPARE(games.size(), std::size_t(2));
        QCOMPARE(games[1].language, QStringLiteral("de"));
        QCOMPARE(games[1].words[0].word, QStringLiteral("\u00c4RGER"));
        QCOMPARE(games[1].layouts[0], QString(121, QChar(0xC4)));
        QCOMPARE(file.Raw(QStringLiteral("PRAGMA user_version")).toInt(), HistoryStore::kSchemaVersion);
    }

    // Each language has its own result of the day; a second game of one language that day is practice.
    void dayResultPerLanguage()
    {
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("tarnwick.history")));
        const QDate day(2026, 12, 16);
        GameRecord english = SomeGame(100, day);
        GameRecord german = SomeGame(200, day);
        german.language = QStringLiteral("de");
        GameRecord germanAgain = SomeGame(300, day);
        germanAgain.language = QStringLiteral("de");
        germanAgain.started = germanAgain.started.addSecs(600);
        QVERIFY(store.Record(english));
        QVERIFY(store.Record(german));
        QVERIFY(store.Record(germanAgain));
        QCOMPARE(english.daily, GameRecord::Daily::Result);
        QCOMPARE(german.daily, GameRecord::Daily::Result);
        QCOMPARE(germanAgain.daily, GameRecord::Daily::Practice);
        QCOMPARE(store.DayResult(day)->id, english.id);
        QCOMPARE(store.DayResult(day, QStringLiteral("de"))->id, german.id);
        QVERIFY(!store.DayResult(day, QStringLiteral("sv")));
    }

    void dayResultThenPractice()
    {
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("tarnwick.history")));
        const QDate day(2026, 12, 16);
        GameRecord generated = SomeGame(500);
        GameRecord first = SomeGame(100, day);
        GameRecord second = SomeGame(900, day);
        GameRecord nextDay = SomeGame(50, day.addDays(1));
        GameRecord withoutClock = SomeGame(2000, day.addDays(2));
        withoutClock.timed = false;
        GameRecord afterWithoutClock = SomeGame(300, day.addDays(2));
        QVERIFY(store.Record(generated));
        QVERIFY(store.Record(withoutClock));
        QCOMPARE(withoutClock.daily, GameRecord::Daily::Practice);  // results are compared on the clock
        // Fault guarded: a look at the day's grid without the clock, then a timed game, made that one the result.
        QVERIFY(store.Record(afterWithoutClock));
        QCOMPARE(afterWithoutClock.daily, GameRecord::Daily::Practice);
        QVERIFY(!store.DayResult(day.addDays(2)));
        QVERIFY(store.Record(first));
        QVERIFY(store.Record(second));
        QVERIFY(store.Record(nextDay));
        QCOMPARE(generated.daily, GameRecord::Daily::No);
        QCOMPARE(first.daily, GameRecord::Daily::Result);
        QCOMPARE(second.daily, GameRecord::Daily::Practice);  // a better score later is still practice
        QCOMPARE(nextDay.daily, GameRecord::Daily::Result);
        const std::optional<GameRecord> result = store.DayResult(day);
        QVERIFY(result);
        QCOMPARE(result->id, first.id);
        QCOMPARE(result->score, 100);
        QVERIFY(!store.DayResult(day.addDays(-1)));
        QCOMPARE(store.ResultDays(), (std::vector<QDate>{day, day.addDays(1)}));
    }

    void streak_data()
    {
        QTest::addColumn<QList<int>>("resultDays");  // days after 2026-12-01
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("streak");
        QTest::newRow("none") << QList<int>{} << 10 << 0;
        QTest::newRow("today only") << QList<int>{10} << 10 << 1;
        QTest::newRow("ending today") << QList<int>{7, 8, 9, 10} << 10 << 4;
        QTest::newRow("ending yesterday, today not played yet") << QList<int>{7, 8, 9} << 10 << 3;
        QTest::newRow("broken the day before yesterday") << QList<int>{6, 7, 8} << 10 << 0;
        QTest::newRow("a gap counts only the run after it") << QList<int>{2, 3, 5, 6, 7} << 7 << 3;
        QTest::newRow("across the month's end") << QList<int>{29, 30, 31, 32} << 32 << 4;
        QTest::newRow("repeats and disorder") << QList<int>{10, 8, 9, 9} << 10 << 3;
        QTest::newRow("days ahead of today are not counted") << QList<int>{9, 10, 12} << 10 << 2;
    }
    void streak()
    {
        QFETCH(QList<int>, resultDays);
        QFETCH(int, today);
        QFETCH(int, streak);
        const QDate start(2026, 12, 1);
        std::vector<QDate> days;
        for (int d : resultDays)
            days.push_back(start.addDays(d));
        QCOMPARE(HistoryStore::StreakOf(days, start.addDays(today)), streak);

        // The same through the history, with practice games that must not count.
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("tarnwick.history")));
        for (const QDate& day : days) {
            GameRecord game = SomeGame(10, day);
            QVERIFY(store.Record(game));
        }
        if (!days.empty()) {
            GameRecord practice = SomeGame(10, days.front());
            QVERIFY(store.Record(practice));
        }
        QCOMPARE(store.Streak(start.addDays(today)),
                 HistoryStore::StreakOf(store.ResultDays(), start.addDays(today)));
        QCOMPARE(store.Streak(start.addDays(today)), streak);
    }

    // Each kind of trouble: the game is not lost to play, it is told once, and the file is handled as its kind asks.
    void trouble_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : HistoryTrouble::Kinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void trouble()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        HistoryTrouble trouble(dir, kind, SomeGame(10));
        const QByteArray before = ReadBytes(trouble.path);
        HistoryStore& store = trouble.store();

        GameRecord game = SomeGame(20);
        const bool refused = HistoryTrouble::Refuses(kind);
        QCOMPARE(store.Record(game), !refused);
        const QString report = store.TakeReport();
        QVERIFY2(report.startsWith(HistoryTrouble::ReportOf(kind)), qPrintable(report));
        QVERIFY(!store.lastProblem().isEmpty() || !refused);

        // Told once: the same trouble again says nothing more.
        GameRecord again = SomeGame(30);
        QCOMPARE(store.Record(again), !refused);
        QCOMPARE(store.TakeReport(), QString());
        QCOMPARE(store.Waiting(), refused ? 2 : 0);

        if (kind.startsWith(u"damaged")) {
            QCOMPARE(ReadBytes(trouble.path + QStringLiteral(".bad")), before);
            QVERIFY(report.contains(QStringLiteral("tarnwick.history.bad")));
            QCOMPARE(store.Games().size(), std::size_t(2));
        }
        if (kind == u"newer schema") {
            trouble.End();
            QCOMPARE(ReadBytes(trouble.path), before);  // never written
            QCOMPARE(trouble.Raw(QStringLiteral("PRAGMA user_version")).toInt(), HistoryStore::kSchemaVersion + 1);
            QVERIFY(store.Games().empty());
        }
        if (kind == u"locked by another program" || kind == u"full disk") {
            // Trouble that passes: the games that waited go in with the next.
            trouble.End();
            GameRecord later = SomeGame(40);
            QVERIFY(store.Record(later));
            QCOMPARE(store.Waiting(), 0);
            QCOMPARE(store.TakeReport(), QString());
            std::vector<int> scores;
            for (const GameRecord& kept : store.Games())
                scores.push_back(kept.score);
            QCOMPARE(scores, (std::vector<int>{10, 20, 30, 40}));
        }
    }

    // Another program's database is never written: no table, no WAL, no version, no mark. One of ours
    // from before the mark opens and is marked.
    void foreignFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ours");
        // Fault guarded: two games later another program's file held games, words, layouts, user_version 1 and WAL.
        QTest::newRow("another program's database") << QStringLiteral("notes") << false;
        QTest::newRow("a link to another program's database") << QStringLiteral("link to notes") << false;
        QTest::newRow("marked by another program, with tables like ours") << QStringLiteral("other mark") << false;
        QTest::newRow("ours, written before the mark") << QStringLiteral("unmarked") << true;
        QTest::newRow("a link to ours, written before the mark") << QStringLiteral("link to unmarked") << true;
    }
    void foreignFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ours);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        const QString target = kind.startsWith(u"link") ? dir.filePath(QStringLiteral("elsewhere/data.db")) : path;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (kind.endsWith(u"unmarked")) {
            {
                HistoryStore seed(target);
                GameRecord first = SomeGame(10);
                QVERIFY(seed.Record(first));
            }
            Raw(target, QStringLiteral("PRAGMA application_id = 0"));
            Raw(target, QStringLiteral("PRAGMA journal_mode = DELETE"));
        } else {
            Raw(target, QStringLiteral("CREATE TABLE notes (text TEXT)"));
            Raw(target, QStringLiteral("INSERT INTO notes VALUES ('mine')"));
            if (kind == u"other mark") {
                Raw(target, QStringLiteral("CREATE TABLE games (id INTEGER PRIMARY KEY)"));
                Raw(target, QStringLiteral("DROP TABLE notes"));
                Raw(target, QStringLiteral("PRAGMA application_id = 42"));
            }
        }
        if (target != path)
            QVERIFY(QFile::link(target, path));
        const QByteArray before = ReadBytes(target);
        const QStringList filesBefore = QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files);

        HistoryStore store(path);
        GameRecord game = SomeGame(20);
        game.ended = game.ended.addSecs(1);
        QCOMPARE(store.Record(game), ours);
        GameRecord second = SomeGame(30);
        second.ended = second.ended.addSecs(2);
        QCOMPARE(store.Record(second), ours);
        QVERIFY(QFileInfo(path).isSymLink() == (target != path));
        if (ours) {
            QCOMPARE(Raw(target, QStringLiteral("PRAGMA application_id")).toInt(), HistoryStore::kApplicationId);
            QCOMPARE(store.Games().size(), std::size_t(3));
            QCOMPARE(store.Waiting(), 0);
            return;
        }
        const QString report = store.TakeReport();
        QVERIFY2(report.startsWith(QStringLiteral("The game history is another program's file")), qPrintable(report));
        QVERIFY2(store.lastProblem().contains(QStringLiteral("not Tarnwick's")), qPrintable(store.lastProblem()));
        QVERIFY(store.Games().empty());  // read as no games, and reading writes nothing either
        QCOMPARE(ReadBytes(target), before);  // no table, no WAL switch, no version, no mark
        QStringList filesAfter = QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files);
        filesAfter.removeAll(QStringLiteral("tarnwick.history.waiting"));
        QCOMPARE(filesAfter, filesBefore);  // no journal made beside it
        // Nothing lost: the games wait beside the path, and go into a history of ours once the file is moved away.
        QCOMPARE(store.Waiting(), 2);
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
        HistoryStore next(path);
        QVERIFY(next.KeepWaiting());
        QCOMPARE(next.Games().size(), std::size_t(2));
        QVERIFY(!QFileInfo::exists(next.waitingPath()));
        if (target != path)
            QCOMPARE(ReadBytes(target), before);
    }

    // A game the history cannot take waits on disk, so a quit or a crash loses none, and goes in once.
    void gamesWaitOnDisk_data()
    {
        QTest::addColumn<QString>("kind");
        // Fault guarded: a game that waited in memory was lost at a quit after the trouble had passed.
        QTest::newRow("locked") << QStringLiteral("locked by another program");
        QTest::newRow("full disk") << QStringLiteral("full disk");
        QTest::newRow("read-only") << QStringLiteral("read-only");
        QTest::newRow("quit while waiting") << QStringLiteral("quit");
        QTest::newRow("crash while waiting") << QStringLiteral("crash");
        // Killed after the history took it but before it left the waiting file: it goes in once only.
        QTest::newRow("crash after the history took it") << QStringLiteral("taken");
    }
    void gamesWaitOnDisk()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const bool child = kind == u"quit" || kind == u"crash";
        HistoryTrouble trouble(dir, child ? QStringLiteral("locked by another program")
                                   : kind == u"taken"    ? QStringLiteral("none")
                                                         : kind,
                               SomeGame(10));
        QVERIFY(trouble.seeded);
        const QString waitingPath = history::WaitingPathOf(trouble.path);
        if (child) {
            // Another copy of the game records while the history is locked, then quits or is killed.
            QProcess game;
            game.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--record-and"), kind, trouble.path});
            QVERIFY(game.waitForReadyRead(30000));
            QCOMPARE(game.readAllStandardOutput().trimmed(), QByteArray("recorded 0"));
            if (kind == u"crash")
                game.kill();
            QVERIFY(game.waitForFinished(30000));
        } else if (kind == u"taken") {
            GameRecord game = SomeGame(20);
            game.ended = game.ended.addSecs(1);
            QVERIFY(trouble.store().Record(game));
            QString why;
            QVERIFY(history::WaitingGames(waitingPath).Add(game, why));
        } else {
            GameRecord game = SomeGame(20);
            game.ended = game.ended.addSecs(1);
            QVERIFY(!trouble.store().Record(game));
            QCOMPARE(trouble.store().Waiting(), 1);
        }
        // On disk, whole, before any quit.
        const std::vector<GameRecord> waiting = history::WaitingGames(waitingPath).Games();
        QCOMPARE(waiting.size(), std::size_t(1));
        QCOMPARE(waiting.front().score, 20);
        QCOMPARE(waiting.front().words.size(), std::size_t(4));
        QCOMPARE(waiting.front().layouts, SomeGame().layouts);

        trouble.End();
        // The next start.
        HistoryStore next(trouble.path);
        QVERIFY(next.KeepWaiting());
        QCOMPARE(next.Waiting(), 0);
        QVERIFY(!QFileInfo::exists(waitingPath));
        std::vector<int> scores;
        for (const GameRecord& kept : next.Games())
            scores.push_back(kept.score);
        QCOMPARE(scores, (std::vector<int>{10, 20}));
    }

    // Fault guarded: a FIFO at the history's journal was told as a full disk.
    void notAFileBesideIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        QCOMPARE(::mkfifo(QFile::encodeName(path + QStringLiteral("-wal")).constData(), 0600), 0);
        HistoryStore store(path);
        GameRecord game = SomeGame();
        QVERIFY(!store.Record(game));
        const QString report = store.TakeReport();
        QCOMPARE(report, QStringLiteral("The game history cannot be used: tarnwick.history-wal is a FIFO."));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(store.Waiting(), 1);
    }

    // Fault guarded: games were known by their start, end, score and name, so of two alike (a frozen
    // or coarse clock) the history kept one. A game is known by its uid; the same game twice goes in once.
    void gamesKnownByTheirUid_data()
    {
        QTest::addColumn<bool>("sameUid");
        QTest::addColumn<int>("kept");
        QTest::newRow("two games alike in times, score and name") << false << 2;
        QTest::newRow("one game recorded twice") << true << 1;
    }
    void gamesKnownByTheirUid()
    {
        QFETCH(bool, sameUid);
        QFETCH(int, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        GameRecord first = SomeGame();
        GameRecord second = SomeGame();
        first.uid = QStringLiteral("6f1c0b8e-0000-4000-8000-000000000001");
        second.uid = sameUid ? first.uid : QStringLiteral("6f1c0b8e-0000-4000-8000-000000000002");
        // The second as a killed copy leaves it: in the waiting file, for the next start.
        QString why;
        {
            HistoryStore store(path);
            QVERIFY(store.Record(first));
            QVERIFY2(history::WaitingGames(history::WaitingPathOf(path)).Add(second, why), qPrintable(why));
        }
        HistoryStore next(path);
        QVERIFY(next.KeepWaiting());
        QCOMPARE(int(next.Games().size()), kept);
        QCOMPARE(next.Waiting(), 0);
        QVERIFY(!QFileInfo::exists(history::WaitingPathOf(path)));
    }

    // Fault guarded: a waiting file cut short, or damaged in one game, was set aside whole, and the
    // complete games in it never went in. Only the damaged bytes go aside, and the player is told.
    void damagedWaitingFileKeepsItsCompleteGames_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut at 70 % of its last game") << QStringLiteral("cut");
        QTest::newRow("one game's line garbled") << QStringLiteral("garbled");
        QTest::newRow("a game's line whose game cannot be read") << QStringLiteral("bad json");
    }
    void damagedWaitingFileKeepsItsCompleteGames()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        const QString waiting = history::WaitingPathOf(path);
        QString why;
        for (const int score : {10, 20, 30}) {
            GameRecord game = SomeGame(score);
            QVERIFY2(history::WaitingGames(waiting).Add(game, why), qPrintable(why));
        }
        QByteArray bytes = ReadBytes(waiting);
        QList<QByteArray> lines = bytes.split('\n');  // the header, three games, and an empty end
        QCOMPARE(lines.size(), 5);
        QByteArray damaged;
        if (damage == u"cut") {
            const qsizetype last = bytes.size() - lines[3].size() - 1;
            bytes.truncate(last + lines[3].size() * 7 / 10);
            damaged = bytes.mid(last) + '\n';  // kept aside as a line of its own
        } else {
            damaged = damage == u"garbled" ? QByteArray("\x01\x02 not a game") : lines[2].replace("\"score\":20", "\"score\":");
            lines[2] = damaged;
            damaged += '\n';
            bytes = lines.join('\n');
        }
        QFile file(waiting);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        HistoryStore store(path);
        QCOMPARE(store.Waiting(), damage == u"bad json" ? 3 : 2);
        QVERIFY(store.KeepWaiting());
        std::vector<int> scores;
        for (const GameRecord& kept : store.Games())
            scores.push_back(kept.score);
        QCOMPARE(scores, damage == u"cut" ? (std::vector<int>{10, 20}) : (std::vector<int>{10, 30}));
        QCOMPARE(ReadBytes(waiting + QStringLiteral(".bad")), damaged);
        QVERIFY(!QFileInfo::exists(waiting));
        QCOMPARE(store.TakeReport(), QStringLiteral("Games that waited could not be read; kept as tarnwick.history.waiting.bad."));
    }

    // Games an older version left waiting, one whole JSON file, go in once: one the history already
    // has (a copy killed before it could remove it) is known by its times, score and name.
    void olderWaitingFileGoesInOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        GameRecord taken = SomeGame(10);
        {
            HistoryStore store(path);
            QVERIFY(store.Record(taken));
        }
        const auto json = [](const GameRecord& game, const char* key) {
            return QStringLiteral(R"({"key":"%1","started":"%2","ended":"%3","timed":true,"score":%4,"name":"%5",)"
                                  R"("words":[["CAT",30]],"longestWord":"CAT","layouts":[],"bestScore":0,"day":"",)"
                                  R"("dailyGenerator":0,"language":"en"})")
                .arg(QLatin1String(key))
                .arg(game.started.toMSecsSinceEpoch())
                .arg(game.ended.toMSecsSinceEpoch())
                .arg(game.score)
                .arg(game.name);
        };
        GameRecord other = SomeGame(20);
        other.ended = other.ended.addSecs(1);
        QFile file(history::WaitingPathOf(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"format":"Tarnwick waiting games","version":1,"games":[%1,%2]})")
                       .arg(json(taken, "100-1700000000000-1"), json(other, "100-1700000000000-2"))
                       .toUtf8());
        file.close();

        HistoryStore next(path);
        QCOMPARE(next.Waiting(), 2);
        QVERIFY(next.KeepWaiting());
        std::vector<int> scores;
        for (const GameRecord& kept : next.Games())
            scores.push_back(kept.score);
        QCOMPARE(scores, (std::vector<int>{10, 20}));
        QVERIFY(!QFileInfo::exists(history::WaitingPathOf(path)));
    }

    // Fault guarded: the day's attempt was written only when it ended, so a kill during it (or at its
    // prompt) left the next game on that grid the attempt again. Its start is on disk, synced, and
    // a copy that no longer runs has left it: it goes in as the day's result, with nothing found.
    void attemptCountsFromItsStart_data()
    {
        QTest::addColumn<bool>("writerRuns");
        QTest::addColumn<bool>("pidReused");
        QTest::newRow("the copy that started it was killed") << false << false;
        QTest::newRow("the copy that started it still plays") << true << false;
        // Fault guarded: any live process with the copy's id (after a restart, say) kept the attempt out for good.
        QTest::newRow("its process id now another program's") << false << true;
    }
    void attemptCountsFromItsStart()
    {
        QFETCH(bool, writerRuns);
        QFETCH(bool, pidReused);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        const QDate day(2026, 12, 16);
        QProcess other;
        if (pidReused) {
            other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
            QVERIFY(other.waitForStarted());
            GameRecord tried = SomeGame(0, day);
            QString why;
            const QString waiting = history::WaitingPathOf(path);
            QVERIFY(history::WaitingGames(waiting).Begin(tried, why));
            QByteArray bytes = ReadBytes(waiting);
            bytes.replace(" S " + QByteArray::number(QCoreApplication::applicationPid()) + ' ',
                          " S " + QByteArray::number(other.processId()) + ' ');
            QFile file(waiting);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        } else if (writerRuns) {
            GameRecord tried = SomeGame(0, day);
            QString why;
            QVERIFY(history::WaitingGames(history::WaitingPathOf(path)).Begin(tried, why));
        } else {
            QProcess game;
            game.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--begin-and-die"), path});
            QVERIFY(game.waitForReadyRead(30000));
            QCOMPARE(game.readAllStandardOutput().trimmed(), QByteArray("begun"));
            game.kill();
            QVERIFY(game.waitForFinished(30000));
        }
        HistoryStore next(path);
        QCOMPARE(next.Waiting(), writerRuns ? 0 : 1);
        QVERIFY(next.DayPlayed(day, QStringLiteral("en")));
        QVERIFY(!next.DayPlayed(day, QStringLiteral("de")));  // a read: what waits goes in first
        QCOMPARE(next.Waiting(), 0);
        const std::vector<GameRecord> games = next.Games();
        QCOMPARE(games.size(), std::size_t(writerRuns ? 0 : 1));
        if (!writerRuns) {
            QCOMPARE(games.front().daily, GameRecord::Daily::Result);
            QCOMPARE(games.front().day, day);
            // A later game that day, the same uid or another, is practice.
            GameRecord later = SomeGame(500, day);
            QVERIFY(next.Record(later));
            QCOMPARE(later.daily, GameRecord::Daily::Practice);
        }
        other.kill();
        other.waitForFinished();
    }

    // Fault guarded: an attempt that could not be noted on disk was played as if it had been, unsaid.
    void attemptNotNotedIsTold()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        QCOMPARE(::mkfifo(QFile::encodeName(history::WaitingPathOf(path) + QStringLiteral(".lock")).constData(), 0600), 0);
        HistoryStore store(path);
        GameRecord tried = SomeGame(0, QDate(2026, 12, 16));
        QVERIFY(!store.Begin(tried));
        QCOMPARE(store.TakeReport(), QStringLiteral("Today's attempt could not be noted on disk: if Tarnwick is killed "
                                                    "before it ends, it does not count."));
    }

    // Fault guarded: with one trouble told for a game that waited on disk, the next game, which could be
    // kept nowhere, was told nothing, and the status line still said "this game waits".
    void aGameInMemoryOnlyIsToldAgain()
    {
        QTemporaryDir dir;
        HistoryTrouble trouble(dir, QStringLiteral("locked by another program"), SomeGame(10));
        QVERIFY(trouble.seeded);
        GameRecord first = SomeGame(20);
        QVERIFY(!trouble.store().Record(first));
        QCOMPARE(trouble.store().TakeReport(), QStringLiteral("The game history is busy; this game waits."));
        QCOMPARE(::mkfifo(QFile::encodeName(history::WaitingPathOf(trouble.path) + QStringLiteral(".lock")).constData(),
                          0600),
                 0);
        GameRecord second = SomeGame(30);
        QVERIFY(!trouble.store().Record(second));
        QCOMPARE(trouble.store().TakeReport(), QStringLiteral("The game history is busy; this game waits in memory only."));
    }

    // A long queue goes in a slice at a time, each slice one transaction, oldest first; a kill between
    // slices leaves the ones already in, which go in once.
    void longQueueGoesInBySlices()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        const int count = history::Store::kSlice * 2 + 10;
        {
            history::WaitingGames waiting(history::WaitingPathOf(path));
            QString why;
            for (int i = 0; i < count; ++i) {
                GameRecord game = SomeGame(i);
                QVERIFY(waiting.Add(game, why));
            }
        }
        {
            HistoryStore store(path);
            QVERIFY(!store.KeepWaiting(history::Store::kSlice));
            QCOMPARE(store.Waiting(), count - history::Store::kSlice);
        }  // quit (or killed) between two slices: the file still holds every game
        HistoryStore next(path);
        QCOMPARE(next.Waiting(), count);
        QVERIFY(!next.KeepWaiting(history::Store::kSlice));
        QVERIFY(!next.KeepWaiting(history::Store::kSlice));
        QVERIFY(next.KeepWaiting(history::Store::kSlice));
        QCOMPARE(next.Waiting(), 0);
        const std::vector<GameRecord> games = next.Games();
        QCOMPARE(int(games.size()), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(games[std::size_t(i)].score, i);
    }

    // A close with games that could be kept nowhere says so; with games on disk, says where they wait.
    void whereGamesWaitAtQuit()
    {
        QTemporaryDir dir;
        HistoryTrouble trouble(dir, QStringLiteral("locked by another program"), SomeGame(10));
        QVERIFY(trouble.seeded);
        GameRecord game = SomeGame(20);
        QVERIFY(!trouble.store().Record(game));
        QCOMPARE(trouble.store().WhereGamesWait(),
                 QStringLiteral("1 finished game waits in %1 and goes into the game history at the next start.")
                     .arg(QDir::toNativeSeparators(history::WaitingPathOf(trouble.path))));
    }

private:
    static QByteArray ReadBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QVariant Raw(const QString& path, const QString& statement) { return RawQuery(path, statement); }

private slots:
    // Whether a language's grid of the day was played, and its result, are that language's alone,
    // also for the next session's store, which reads them from the file.
    // Fault guarded: "played today?" left out the language, so once the day's grid was played in one
    // language the next session called another language's first game on it practice.
    void dayPlayedPerLanguage_data()
    {
        QTest::addColumn<QStringList>("played");  // languages whose grid of the day has a game, in order
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("dayPlayed");
        QTest::newRow("German played, English asked") << QStringList{"de"} << "en" << false;
        QTest::newRow("English played, German asked") << QStringList{"en"} << "de" << false;
        QTest::newRow("German played, Swedish asked") << QStringList{"de"} << "sv" << false;
        QTest::newRow("German played, German asked") << QStringList{"de"} << "de" << true;
        QTest::newRow("English played, English asked") << QStringList{"en"} << "en" << true;
        QTest::newRow("both played, German asked") << QStringList{"en", "de"} << "de" << true;
    }
    void dayPlayedPerLanguage()
    {
        QFETCH(QStringList, played);
        QFETCH(QString, asked);
        QFETCH(bool, dayPlayed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        const QDate day(2026, 12, 16);
        {
            HistoryStore store(path);
            int score = 100;  // each game its own: one start, end and score are one game met twice
            for (const QString& language : played) {
                GameRecord game = SomeGame(score += 10, day);
                game.language = language;
                QVERIFY(store.Record(game));
                QCOMPARE(game.daily, GameRecord::Daily::Result);
            }
            QCOMPARE(store.DayPlayed(day, asked), dayPlayed);
        }
        HistoryStore next(path);
        QCOMPARE(next.DayPlayed(day, asked), dayPlayed);
        QCOMPARE(next.DayResult(day, asked).has_value(), dayPlayed);
        if (dayPlayed)
            QCOMPARE(next.DayResult(day, asked)->language, asked);
        QVERIFY(!next.DayPlayed(day.addDays(1), asked));
    }
};

// The test's own program is also another copy of the game: "--record-and quit|crash <history>" records
// a game while the history is locked, says so, and then quits, or waits to be killed.
int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--begin-and-die") == 0) {
        QCoreApplication app(argc, argv);
        GameRecord tried = SomeGame(0, QDate(2026, 12, 16));
        QString why;
        const bool begun = history::WaitingGames(history::WaitingPathOf(QString::fromLocal8Bit(argv[2]))).Begin(tried, why);
        std::printf("%s\n", begun ? "begun" : "not begun");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    if (argc == 4 && qstrcmp(argv[1], "--record-and") == 0) {
        QCoreApplication app(argc, argv);
        HistoryStore store(QString::fromLocal8Bit(argv[3]));
        GameRecord game = SomeGame(20);
        game.ended = game.ended.addSecs(1);
        const bool kept = store.Record(game);
        std::printf("recorded %d\n", kept ? 1 : 0);
        std::fflush(stdout);
        if (qstrcmp(argv[2], "crash") == 0) {
            for (;;)
                QThread::sleep(1);
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestHistory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_history.moc"
