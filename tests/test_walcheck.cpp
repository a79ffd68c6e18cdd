#include "historystore.h"
#include "walcheck.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>

using history::GameRecord;
using history::HistoryStore;

namespace {

GameRecord SomeGame(int score)
{
    GameRecord game;
    game.started = QDateTime(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC).addSecs(score * 600);
    game.ended = game.started.addSecs(300);
    game.score = score;
    game.name = QStringLiteral("Ann");
    game.words = {{QStringLiteral("CATS"), 60}};
    game.longestWord = QStringLiteral("CATS");
    game.layouts = {QString(121, u'A')};
    game.bestScore = 4000;
    return game;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::vector<int> Scores(const std::vector<GameRecord>& games)
{
    std::vector<int> scores;
    for (const GameRecord& game : games)
        scores.push_back(game.score);
    return scores;
}

// Another program's database at @p path, made by @p setup, then changed by @p open through the
// same connection; its log (@p suffix) and "-shm" as they stand while that connection holds them,
// which is what a tester copies beside the history.
QByteArrayList OthersLog(const QString& path, const QStringList& setup, const QStringList& open, const QString& suffix)
{
    const QString name = QStringLiteral("others");
    QByteArrayList files;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            bool done = true;
            for (const QString& statement : setup + open)
                done = done && query.exec(statement);
            query.finish();
            if (done)
                files = {ReadBytes(path + suffix), ReadBytes(path + QStringLiteral("-shm"))};
            query.exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return files;
}

}  // namespace

class TestWalCheck : public QObject {
    Q_OBJECT

private slots:
    // Our history with two games (10, 20), and the write-ahead log a copy killed after recording
    // two more (30, 40) leaves beside it: those two are in the log only.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(seed_.isValid());
        const QString path = seed_.filePath(QStringLiteral("tarnwick.history"));
        {
            HistoryStore store(path);
            for (int score : {10, 20}) {
                GameRecord game = SomeGame(score);
                QVERIFY(store.Record(game));
            }
        }
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));  // all in the file
        const QString holder = QStringLiteral("holder");
        {
            // Another connection open: the store's last close does not move the log into the file.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
            QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM games")) && query.next());
            query.finish();
            {
                HistoryStore store(path);
                for (int score : {30, 40}) {
                    GameRecord game = SomeGame(score);
                    QVERIFY(store.Record(game));
                }
            }
            ourFile_ = ReadBytes(path);
            ourLog_ = ReadBytes(path + QStringLiteral("-wal"));
            db.close();
        }
        QSqlDatabase::removeDatabase(holder);
        QVERIFY(ourLog_.size() > 32 + 4096);  // frames, not a bare header

        // A new history (70, 80) left the same way: its log holds the first page, with the mark.
        const QString newPath = seed_.filePath(QStringLiteral("new.history"));
        {
            HistoryStore store(newPath);
            GameRecord first = SomeGame(70);
            QVERIFY(store.Record(first));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
            db.setDatabaseName(newPath);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM games")) && query.next());
            query.finish();
            GameRecord second = SomeGame(80);
            QVERIFY(store.Record(second));
        }
        newFile_ = ReadBytes(newPath);
        newLog_ = ReadBytes(newPath + QStringLiteral("-wal"));
        QSqlDatabase::database(holder, false).close();
        QSqlDatabase::removeDatabase(holder);
        QVERIFY(newLog_.size() > 32 + 4096);
    }

    // Fault guarded: another database's -wal put beside the history was replayed at the next open
    // and every game was replaced by the other database's pages, with no copy kept.
    void logsBesideTheHistory_data()
    {
        QTest::addColumn<QByteArray>("file");  // the history; empty: none
        QTest::addColumn<QString>("suffix");  // the log's
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QByteArray>("shm");
        QTest::addColumn<QString>("why");  // what gives it away; empty: it is ours, and replayed
        QTest::addColumn<std::vector<int>>("kept");  // the games then in the history, before the new one
        const QByteArray file = ourFile_;

        const std::vector<int> before{10, 20};
        const QString wal = QStringLiteral("-wal");
        const QStringList walMode{QStringLiteral("PRAGMA journal_mode = WAL"),
                                  QStringLiteral("PRAGMA wal_autocheckpoint = 0")};
        const QStringList notes{QStringLiteral("CREATE TABLE notes (text TEXT)"),
                                QStringLiteral("INSERT INTO notes VALUES ('not a game')")};
        const auto others = [this, &wal](const QString& name, const QStringList& setup,
                                         const QStringList& open = {}, const QString& suffix = QStringLiteral("-wal")) {
            QByteArrayList files = OthersLog(seed_.filePath(name), setup, open, suffix);
            if (files.size() != 2 || files.front().isEmpty())
                qFatal("no log from %s", qPrintable(name));
            if (suffix != wal)
                files.back().clear();
            return files;
        };

        QByteArrayList other = others(QStringLiteral("marked.db"),
                                      QStringList{QStringLiteral("PRAGMA application_id = 42")} + walMode + notes);
        QTest::newRow("another program's log, with its first page")
            << file << wal << other[0] << other[1]
            << QStringLiteral("the first page it holds is another program's (application_id 42)") << before;
        other = others(QStringLiteral("unmarked.db"), walMode + notes);
        QTest::newRow("an unmarked database's log")
            << file << wal << other[0] << other[1]
            << QStringLiteral("the first page it holds is not marked as Tarnwick's") << before;
        // Its first page is marked as ours: only the page size gives it away.
        other = others(QStringLiteral("small.db"),
                       QStringList{QStringLiteral("PRAGMA page_size = 1024"),
                                   QStringLiteral("PRAGMA application_id = %1").arg(HistoryStore::kApplicationId)}
                           + walMode + notes);
        QTest::newRow("another size of page")
            << file << wal << other[0] << other[1]
            << QStringLiteral("its pages are of 1024 bytes, the history's of 4096") << before;
        QTest::newRow("our own log, left by a copy killed after recording")
            << file << wal << ourLog_ << QByteArray() << QString() << std::vector<int>{10, 20, 30, 40};
        // A copy killed while writing leaves a frame torn (here one of another program's first page):
        // its checksum fails, SQLite replays up to it, and so it does not count.
        QByteArray torn = ourLog_;
        QByteArray frame = ourLog_.mid(ourLog_.size() - (24 + 4096), 24);  // a commit, with this log's salts
        qToBigEndian<quint32>(1, frame.data());
        QByteArray page = ourFile_.left(4096);
        qToBigEndian<quint32>(42, page.data() + 68);
        torn += frame + page;
        QTest::newRow("our own log, with a frame torn at its end")
            << file << wal << torn << QByteArray() << QString() << std::vector<int>{10, 20, 30, 40};
        QTest::newRow("a header cut short") << file << wal << ourLog_.left(20) << QByteArray()
                                            << QStringLiteral("its header is cut short") << before;
        QTest::newRow("garbage") << file << wal << QByteArray(6000, 'x') << QByteArray()
                                 << QStringLiteral("it is no write-ahead log") << before;
        QByteArray damaged = ourLog_;
        damaged[17] = char(damaged[17] ^ 0x40);  // a salt
        QTest::newRow("a damaged header")
            << file << wal << damaged << QByteArray() << QStringLiteral("its header is damaged") << before;
        other = others(QStringLiteral("journal.db"),
                       {QStringLiteral("PRAGMA application_id = 42"), notes[0], notes[1],
                        QStringLiteral("PRAGMA synchronous = OFF")},
                       {QStringLiteral("BEGIN"), QStringLiteral("CREATE TABLE more (text TEXT)"),
                        QStringLiteral("INSERT INTO notes VALUES (randomblob(3000))")},
                       QStringLiteral("-journal"));
        QTest::newRow("another program's hot journal")
            << file << QStringLiteral("-journal") << other[0] << QByteArray()
            << QStringLiteral("the first page it holds is another program's (application_id 42)") << before;
        // Rolled back, it would put its page 2 over ours and cut the file to its two pages.
        other = others(QStringLiteral("nofirst.db"), {notes[0], notes[1], QStringLiteral("PRAGMA synchronous = OFF")},
                       {QStringLiteral("BEGIN"), QStringLiteral("INSERT INTO notes VALUES ('more')")},
                       QStringLiteral("-journal"));
        QTest::newRow("another program's hot journal, holding no first page")
            << file << QStringLiteral("-journal") << other[0] << QByteArray()
            << QStringLiteral("it keeps no first page to tell whose it is") << before;
        // Copied before its first sync, its magic is not written yet: SQLite does not roll it back.
        other = others(QStringLiteral("early.db"), {notes[0], notes[1]},
                       {QStringLiteral("BEGIN"), QStringLiteral("INSERT INTO notes VALUES ('more')")},
                       QStringLiteral("-journal"));
        QTest::newRow("a journal not yet synced")
            << file << QStringLiteral("-journal") << other[0] << QByteArray() << QString() << before;
        QTest::newRow("a new history's own log, its first page in it")
            << newFile_ << wal << newLog_ << QByteArray() << QString() << std::vector<int>{70, 80};
        other = others(QStringLiteral("nohistory.db"),
                       QStringList{QStringLiteral("PRAGMA application_id = 42")} + walMode + notes);
        QTest::newRow("no history, another program's log")
            << QByteArray() << wal << other[0] << other[1]
            << QStringLiteral("the first page it holds is another program's (application_id 42)") << std::vector<int>{};
        // SQLite deletes a log beside no file rather than replay it: kept aside, its games are not lost.
        QTest::newRow("no history, our own log")
            << QByteArray() << wal << newLog_ << QByteArray() << QStringLiteral("there is no history for it to go into")
            << std::vector<int>{};
    }
    void logsBesideTheHistory()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, log);
        QFETCH(QByteArray, shm);
        QFETCH(QString, why);
        QFETCH(std::vector<int>, kept);
        const bool ours = why.isEmpty();

        // What the history's file format says, as the store will ask it.
        QBuffer buffer(&log);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const QByteArray header = file.left(100);
        const history::LogVerdict verdict = suffix == u"-wal"
            ? history::JudgeWal(buffer, header, quint32(HistoryStore::kApplicationId))
            : history::JudgeJournal(buffer, header, quint32(HistoryStore::kApplicationId));
        QCOMPARE(verdict.ours, ours);
        QCOMPARE(verdict.why, why);

        // Twice over: the brief report, then the whole one (each takes the other).
        for (const bool whole : {false, true}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
            if (!file.isEmpty())
                QVERIFY(WriteBytes(path, file));
            QVERIFY(WriteBytes(path + suffix, log));
            if (!shm.isEmpty())
                QVERIFY(WriteBytes(path + QStringLiteral("-shm"), shm));
            // One set aside before: nothing kept is written over.
            QVERIFY(WriteBytes(path + suffix + QStringLiteral(".bad"), "set aside before"));

            HistoryStore store(path);
            GameRecord game = SomeGame(50);
            QVERIFY(store.Record(game));
            std::vector<int> after = kept;
            after.push_back(50);
            std::sort(after.begin(), after.end());  // games end in the order of their scores
            QCOMPARE(Scores(store.Games()), after);  // every game of ours, and none of the other's
            QCOMPARE(store.lastProblem(), QString());

            const QString aside = path + suffix + QStringLiteral(".bad.2");
            QCOMPARE(ReadBytes(path + suffix + QStringLiteral(".bad")), QByteArray("set aside before"));
            const QString report = whole ? store.TakeReportInFull() : store.TakeReport();
            if (ours) {
                QVERIFY(!QFileInfo::exists(aside));
                QCOMPARE(report, QString());
                continue;
            }
            QCOMPARE(ReadBytes(aside), log);  // kept byte for byte
            const QString name = QStringLiteral("tarnwick.history") + suffix;
            if (whole) {
                QCOMPARE(report, QStringLiteral("%1 beside the game history was not its %2 (%3): it was not replayed "
                                                "into the history and is kept as %4.")
                                     .arg(QDir::toNativeSeparators(path + suffix),
                                          suffix == u"-wal" ? QStringLiteral("write-ahead log")
                                                            : QStringLiteral("rollback journal"),
                                          why, QDir::toNativeSeparators(aside)));
            } else {
                QCOMPARE(report, QStringLiteral("%1 was not the history's and is kept as %1.bad.2.").arg(name));
            }
            // Told once.
            GameRecord next = SomeGame(60);
            QVERIFY(store.Record(next));
            QCOMPARE(store.TakeReport(), QString());
        }
    }

    // The log beside a linked history is the one beside its target, where SQLite looks; a store that
    // only reads (the Statistics window) sets it aside too, and still makes nothing.
    void aLinkedHistoryAndAReader_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("through a link") << true << false;
        QTest::newRow("only read") << false << true;
    }
    void aLinkedHistoryAndAReader()
    {
        QFETCH(bool, linked);
        QFETCH(bool, readOnly);
        const QByteArrayList other = OthersLog(
            seed_.filePath(QStringLiteral("linked-%1.db").arg(QTest::currentDataTag())),
            {QStringLiteral("PRAGMA application_id = 42"), QStringLiteral("PRAGMA journal_mode = WAL"),
             QStringLiteral("PRAGMA wal_autocheckpoint = 0"), QStringLiteral("CREATE TABLE notes (text TEXT)")},
            {}, QStringLiteral("-wal"));
        QCOMPARE(other.size(), 2);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        const QString target = linked ? dir.filePath(QStringLiteral("elsewhere/data.db")) : path;
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        QVERIFY(WriteBytes(target, ourFile_));
        QVERIFY(WriteBytes(target + QStringLiteral("-wal"), other[0]));
        if (linked)
            QVERIFY(QFile::link(target, path));

        HistoryStore store(path, readOnly);
        QCOMPARE(Scores(store.Games()), (std::vector<int>{10, 20}));
        QCOMPARE(ReadBytes(target + QStringLiteral("-wal.bad")), other[0]);
        QCOMPARE(store.TakeReport(), QStringLiteral("%1-wal was not the history's and is kept as %1-wal.bad.")
                                         .arg(QFileInfo(target).fileName()));
        if (readOnly)
            QCOMPARE(ReadBytes(path), ourFile_);
    }

private:
    QTemporaryDir seed_;
    QByteArray ourFile_;
    QByteArray ourLog_;
    QByteArray newFile_;
    QByteArray newLog_;
};

QTEST_GUILESS_MAIN(TestWalCheck)
#include "test_walcheck.moc"
