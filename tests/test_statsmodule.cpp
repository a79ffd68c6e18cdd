#include "gridpicture.h"
#include "gridtext.h"
#include "historystore.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QScopeGuard>

#include <sys/stat.h>

using history::GameRecord;

namespace {

// Two past games; the older one found HOUSE on a grid of Q that holds it.
std::vector<GameRecord> PastGames()
{
    const std::string layout = GridFromRows({"QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQHOUSEQQQQ", "QQQQQQQQQQQ",
                                             "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                             "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ"});
    GameRecord older;
    older.id = 1;
    older.ended = QDateTime(QDate(2026, 11, 2), QTime(9, 30), Qt::UTC);
    older.started = older.ended.addSecs(-300);
    older.score = 100;
    older.words = {{QStringLiteral("HOUSE"), 100}};
    older.longestWord = QStringLiteral("HOUSE");
    older.layouts = {QString::fromStdString(layout)};
    older.bestScore = 140;
    GameRecord newer = older;
    newer.id = 2;
    newer.ended = older.ended.addDays(1);
    newer.score = 0;
    newer.words.clear();
    newer.longestWord.clear();
    return {older, newer};
}

// The game's window with a history of the given games and the Statistics module found where the test says.
struct GameWithHistory {
    explicit GameWithHistory(std::vector<GameRecord> games, const QString& module = QStringLiteral(GAME_STATS))
    {
        UseSettingsIn(dir.filePath(QStringLiteral("settings")));
        store = std::make_unique<HighscoreStore>(dir.filePath(QStringLiteral("tarnwick.high")),
                                                 dir.filePath(QStringLiteral("user/tarnwick.high")));
        TfrmTarnwick::Services services;
        services.sounds = &cues;
        services.highscores = store.get();
        history = std::make_unique<history::HistoryStore>(dir.filePath(QStringLiteral("tarnwick.history")));
        for (GameRecord& record : games) {
            if (!history->Record(record))
                qWarning("the history did not keep a game");
        }
        services.history = history.get();
        services.statisticsModules = {module};
        window = std::make_unique<TfrmTarnwick>(services);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("main window not active");
    }
    [[nodiscard]] QTimer* clock() const { return window->findChild<QTimer*>(QStringLiteral("tmrCountDown")); }

    QTemporaryDir dir;
    RecordingCues cues;
    std::unique_ptr<HighscoreStore> store;
    std::unique_ptr<history::HistoryStore> history;
    std::unique_ptr<TfrmTarnwick> window;
};

}  // namespace

// The Statistics window as the game opens it: from its module, by F4.
class TestStatsModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }

    void actionOfTheMainWindow()
    {
        GameWithHistory game({});
        auto* action = game.window->findChild<QAction*>(QStringLiteral("actStatistics"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Statistics\u2026"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F4));
        QVERIFY(!action->toolTip().isEmpty());
        QVERIFY(action->isEnabled());
    }

    // F4 in a running game: the window opens with the history, the clock holds while it is open,
    // and Enter on a past game opens that game's words.
    void f4OpensTheHistoryAndAPastGame()
    {
        GameWithHistory game(PastGames());
        QTest::mouseClick(game.window->findChild<QWidget*>(QStringLiteral("btnGenerate")), Qt::LeftButton);
        QVERIFY(game.clock()->isActive());
        game.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(game.window.get()));

        QString opened;
        int listed = -1;
        bool clockHeld = false;
        QString reviewTitle;
        QString reviewSummary;
        QList<QPoint> pathsShown;
        QString pictured;  // the word as the review's own picture spells it
        WhenModal([&](QWidget* statistics) {
            opened = statistics->objectName();
            clockHeld = !game.clock()->isActive();
            auto* list = statistics->findChild<QTreeView*>(QStringLiteral("lvGames"));
            if (!list) {
                statistics->close();
                return;
            }
            listed = list->model()->rowCount();
            WhenModal([&](QWidget* review) {
                reviewTitle = review->windowTitle();
                reviewSummary = review->findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
                // The grid shows the game now played: the past game's words draw no path on it.
                auto* words = review->findChild<QTreeWidget*>(QStringLiteral("lvWords"));
                words->setCurrentItem(words->topLevelItem(0));
                pathsShown = game.window->findChild<TLetterGrid*>(QStringLiteral("sgLetterGrid"))->path();
                // Fault guarded: a past game's review drew no path at all.
                const auto* picture = review->findChild<TGridPicture*>(QStringLiteral("imgGrid"));
                for (const QPoint& cell : picture->path())
                    pictured += picture->cellText(cell.x(), cell.y());
                if (pictured != words->topLevelItem(0)->text(0))
                    pictured += QStringLiteral(" (for ") + words->topLevelItem(0)->text(0) + u')';
                review->close();
            });
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);  // the older game, second as the newest comes first
            QTest::keyClick(list, Qt::Key_Return);
            statistics->close();
        });
        QTest::keyClick(game.window.get(), Qt::Key_F4);
        QCOMPARE(opened, QStringLiteral("frmStatistics"));
        QCOMPARE(listed, 2);
        QVERIFY(clockHeld);
        QVERIFY(game.clock()->isActive());
        QCOMPARE(reviewTitle, QStringLiteral("Words of the Game of ")
                                  + PastGames().front().ended.toLocalTime().toString(u"yyyy-MM-dd HH:mm"));
        QVERIFY2(reviewSummary.startsWith(QStringLiteral("Found 1 of ")), qPrintable(reviewSummary));
        QVERIFY2(reviewSummary.contains(QStringLiteral(" words, 100 of ")), qPrintable(reviewSummary));
        QVERIFY(pathsShown.isEmpty());
        QVERIFY2(!pictured.isEmpty() && !pictured.contains(u'('), qPrintable(pictured));
    }

    void f4WithNoHistorySaysSo()
    {
        GameWithHistory game({});
        QString message;
        WhenModal([&](QWidget* statistics) {
            if (auto* label = statistics->findChild<QLabel*>(QStringLiteral("lblNoGames")); label && label->isVisible())
                message = label->text();
            statistics->close();
        });
        QTest::keyClick(game.window.get(), Qt::Key_F4);
        QCOMPARE(message, QStringLiteral("No games yet: finish a game and it will be counted here."));
    }

    // A history that cannot be read is not an empty one: F4 says why, not "No games yet".
    void f4WithAnUnreadableHistorySaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("notTold");
        QTest::newRow("from a newer Tarnwick") << QStringLiteral("newer") << QStringLiteral("newer Tarnwick") << QString();
        QTest::newRow("a folder in its place") << QStringLiteral("folder") << QStringLiteral("is a folder") << QString();
        // Fault guarded: F4 set a damaged file aside and said "No games yet", telling the damage only at the game's end.
        QTest::newRow("damaged") << QStringLiteral("damaged") << QStringLiteral("kept as ") << QString();
        // Fault guarded: a locked history at F4 said a game waited when none did.
        QTest::newRow("locked, no game waiting") << QStringLiteral("locked") << QStringLiteral("is busy")
                                                 << QStringLiteral("wait");
        // Fault guarded: a FIFO at the history's journal was told as a full disk.
        QTest::newRow("a FIFO at its -wal") << QStringLiteral("fifo") << QStringLiteral("tarnwick.history-wal is a FIFO")
                                            << QStringLiteral("disk full");
        QTest::newRow("another program's database") << QStringLiteral("foreign") << QStringLiteral("not Tarnwick's")
                                                    << QString();
    }
    void f4WithAnUnreadableHistorySaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        QFETCH(QString, notTold);
        GameWithHistory game({});
        const QString path = game.history->path();
        const QString holder = QStringLiteral("holder");
        const auto release = qScopeGuard([&holder] {
            if (QSqlDatabase::contains(holder)) {
                QSqlDatabase::database(holder, false).close();
                QSqlDatabase::removeDatabase(holder);
            }
        });
        if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"damaged") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xA5'));
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path + QStringLiteral("-wal")).constData(), 0600), 0);
        } else if (kind == u"locked" || kind == u"foreign") {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            if (kind == u"foreign") {
                QVERIFY(query.exec(QStringLiteral("CREATE TABLE notes (text TEXT)")));
            } else {
                GameRecord one;
                one.started = one.ended = QDateTime::currentDateTimeUtc();
                {
                    history::HistoryStore writer(path);
                    QVERIFY(writer.Record(one));
                }
                // Held as a program that keeps it to itself does: readers are shut out too.
                QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
                QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
                QVERIFY(query.exec(QStringLiteral("DELETE FROM words")));
            }
        } else {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery query(db);
                QVERIFY(query.exec(QStringLiteral("CREATE TABLE games (id INTEGER PRIMARY KEY)")));
                QVERIFY(query.exec(QStringLiteral("INSERT INTO games DEFAULT VALUES")));
                // A newer Tarnwick marks its file as the game's.
                QVERIFY(query.exec(
                    QStringLiteral("PRAGMA application_id = %1").arg(history::HistoryStore::kApplicationId)));
                QVERIFY(query.exec(
                    QStringLiteral("PRAGMA user_version = %1").arg(history::HistoryStore::kSchemaVersion + 1)));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        }
        QString shown;
        QString text;
        WhenModal([&](QWidget* box) {
            shown = box->objectName();
            if (auto* message = qobject_cast<QMessageBox*>(box))
                text = message->text();
            box->close();
        });
        QTest::keyClick(game.window.get(), Qt::Key_F4);
        QCOMPARE(shown, QStringLiteral("msgHistoryUnread"));
        QVERIFY2(text.contains(told), qPrintable(text));
        QVERIFY2(notTold.isEmpty() || !text.contains(notTold), qPrintable(text));
        if (kind == u"damaged")  // where it went, whole
            QVERIFY2(text.contains(QDir::toNativeSeparators(path) + QStringLiteral(".bad")), qPrintable(text));
    }

    // Without its module the window cannot open: a message says so and the game goes on. A file
    // that is there but does not load is named in the details with the loader's reason.
    // Statistics shows the games of the language played now; the other action shows every language's.
    void statisticsOfTheLanguagePlayed()
    {
        std::vector<GameRecord> games = PastGames();
        GameRecord german = games.front();
        german.language = QStringLiteral("de");
        german.started = german.started.addDays(2);
        german.ended = german.ended.addDays(2);
        games.push_back(german);
        GameWithHistory game(games);
        const auto listed = [&game](const char* action) {
            int count = -1;
            WhenModal([&count](QWidget* statistics) {
                if (auto* list = statistics->findChild<QTreeView*>(QStringLiteral("lvGames")))
                    count = list->model()->rowCount();
                statistics->close();
            });
            game.window->findChild<QAction*>(QLatin1String(action))->trigger();
            return count;
        };
        QCOMPARE(listed("actStatistics"), 2);
        game.window->findChild<QAction*>(QStringLiteral("actLanguage_de"))->trigger();
        QCOMPARE(listed("actStatistics"), 1);
        QCOMPARE(listed("actStatisticsAll"), 3);
    }

    void missingModuleIsToldNotFatal_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no file") << QStringLiteral("no file");
        QTest::newRow("a file that is no module") << QStringLiteral("garbage");
        QTest::newRow("another release's module") << QStringLiteral("other release");
    }
    void missingModuleIsToldNotFatal()
    {
        QFETCH(QString, kind);
        const bool broken = kind != u"no file";
        QTemporaryDir modules;
        QString module = QStringLiteral("/nonexistent/tarnwick-stats.so");
        if (kind == u"garbage") {
            module = modules.filePath(QStringLiteral("tarnwick-stats.so"));
            QFile file(module);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a shared object\n");
        } else if (kind == u"other release") {
            module = QStringLiteral(OTHER_MODULE);
        }
        GameWithHistory game(PastGames(), module);
        QTest::mouseClick(game.window->findChild<QWidget*>(QStringLiteral("btnGenerate")), Qt::LeftButton);
        game.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(game.window.get()));
        QString shown;
        QString text;
        QString details;
        WhenModal([&](QWidget* box) {
            shown = box->objectName();
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                text = message->text();
                details = message->detailedText();
            }
            box->close();
        });
        QTest::keyClick(game.window.get(), Qt::Key_F4);
        QCOMPARE(shown, QStringLiteral("msgNoStatistics"));
        QVERIFY2(text.contains(QStringLiteral("tarnwick-stats")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("missing or damaged")), qPrintable(text));
        QVERIFY2(details.contains(module), qPrintable(details));
        QCOMPARE(details.contains(u'('), broken);  // the loader's reason, only for a file that is there
        QVERIFY(game.clock()->isActive());
    }
};

QTEST_MAIN(TestStatsModule)
#include "test_statsmodule.moc"
