#include "testsupport.h"

#include "daily.h"
#include "historyloader.h"
#include "historystore.h"
#include "waitinggames.h"
#include "historytrouble.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using history::GameRecord;
using history::HistoryStore;

namespace {

QDate Today()
{
    return QDate::currentDate();
}

// The fixture's window again, with a history of the test's own.
void UseHistory(WindowFixture& f, HistoryStore& store)
{
    TfrmTarnwick::Services services;
    services.sounds = &f.cues;
    services.highscores = f.store.get();
    services.history = &store;
    f.window = std::make_unique<TfrmTarnwick>(services);
    f.window->show();
    if (!QTest::qWaitForWindowExposed(f.window.get()))
        qWarning("main window not exposed");
}

QAction* Action(const WindowFixture& f, const char* name)
{
    return f.child<QAction>(name);
}

// Submits one word the grid holds; its text, or empty when none was found.
QString PlayAWord(const WindowFixture& f)
{
    const QList<QPoint> path = f.findWordPath();
    QString word;
    for (const QPoint& cell : path) {
        f.clickCell(cell);
        word += f.letter(cell);
    }
    f.click("Button1");
    return word;
}

// The window's title while a game on the day's grid runs.
QString DayTitle(const QString& caption, bool practice)
{
    return caption + QStringLiteral(" \u2013 Today's grid, ") + Today().toString(Qt::ISODate)
        + (practice ? QStringLiteral(": this game is practice") : QStringLiteral(": this game is your result"));
}

// Today's result, kept ten minutes ago by another copy.
GameRecord TodaysEarlierResult()
{
    GameRecord earlier;
    earlier.started = QDateTime::currentDateTimeUtc().addSecs(-600);
    earlier.ended = earlier.started.addSecs(300);
    earlier.score = 10;
    earlier.layouts = {QString(121, u'A')};
    earlier.day = Today();
    earlier.dailyGenerator = tarnwick::kDailyGeneratorVersion;
    return earlier;
}

int RowsWithScore(const WindowFixture& f, const QString& score)
{
    int rows = 0;
    for (const HighscoreRow& row : f.store->load().rows)
        rows += row.score == score ? 1 : 0;
    return rows;
}

}  // namespace

class TestTodaysGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }

    // The same letters in the same cells as the day's generator gives, and a running clock.
    void startsTheDaysGrid()
    {
        WindowFixture f;
        QAction* today = Action(f, "actTodaysGrid");
        QVERIFY(today);
        QCOMPARE(today->text(), QStringLiteral("Today's Grid"));
        QCOMPARE(today->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QVERIFY(!today->toolTip().isEmpty());
        today->trigger();
        const QDate day = Today();
        const std::string letters = tarnwick::DailyLetters({day.year(), day.month(), day.day()});
        for (int c = 0; c < 11; ++c) {
            for (int r = 0; r < 11; ++r)
                QCOMPARE(f.letter({c, r}), QString(QChar(letters[std::size_t(11 * c + r)])));
        }
        QVERIFY(f.grid()->isEnabled());
        QVERIFY(f.child<QTimer>("tmrCountDown")->isActive());
        QCOMPARE(f.text("lblScore"), QStringLiteral("Score: 0"));
    }

    void ctrlDStartsIt()
    {
        WindowFixture f;
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.child<QLineEdit>("txtWord"), Qt::Key_D, Qt::ControlModifier);
        const QDate day = Today();
        QCOMPARE(f.letter({0, 0}),
                 QString(QChar(tarnwick::DailyLetters({day.year(), day.month(), day.day()})[0])));
        QVERIFY(f.grid()->isEnabled());
    }

    // Right-click on the grid: the review, then the day's grid and its result.
    void inTheGridsMenu()
    {
        WindowFixture f;
        QStringList texts;
        QTimer::singleShot(0, this, [&texts] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const QAction* action : menu->actions())
                    texts << action->objectName();
                menu->close();
            }
        });
        const QPoint at = f.grid()->geometry().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.window->mapToGlobal(at));
        QApplication::sendEvent(f.window.get(), &event);
        QCOMPARE(texts, (QStringList{"actGridWords", "actStatistics", "actTodaysGrid", "actPause", "actCopyResult",
                                     "actLanguage", "", "actKeys"}));
    }

    // A whole game on the day's grid, kept after the high-score table, then copied; the next is practice.
    void dayResultKeptAndCopied()
    {
        WindowFixture f(false);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        HistoryStore store(path);
        UseHistory(f, store);
        QVERIFY(!QFileInfo::exists(path));  // nothing opened at start
        QVERIFY(!Action(f, "actCopyResult")->isEnabled());

        Action(f, "actTodaysGrid")->trigger();
        const QString word = PlayAWord(f);
        QVERIFY(!word.isEmpty());
        f.click("btnShuffle");
        f.stopAndRecord(QStringLiteral("Ann"));
        const QString score = f.text("lblScore").mid(7);
        QCOMPARE(RowsWithScore(f, score), 1);

        std::vector<GameRecord> games = store.Games();
        QCOMPARE(games.size(), std::size_t(1));
        const GameRecord& game = games[0];
        QCOMPARE(game.daily, GameRecord::Daily::Result);
        QCOMPARE(game.day, Today());
        QCOMPARE(game.dailyGenerator, tarnwick::kDailyGeneratorVersion);
        QCOMPARE(game.name, QStringLiteral("Ann"));
        QCOMPARE(QString::number(game.score), score);
        QVERIFY(game.score > 0);
        QCOMPARE(game.words.size(), std::size_t(1));
        QCOMPARE(game.words[0].word, word);
        QCOMPARE(game.words[0].points, game.score);
        QCOMPARE(game.longestWord, word);
        QCOMPARE(game.layouts.size(), std::size_t(2));  // as dealt, and the Shuffle
        const QDate day = Today();
        QCOMPARE(game.layouts[0].toStdString(), tarnwick::DailyLetters({day.year(), day.month(), day.day()}));
        QVERIFY(game.bestScore > game.score);
        QVERIFY(game.timed);
        QVERIFY(game.started <= game.ended);

        QVERIFY(Action(f, "actCopyResult")->isEnabled());
        QApplication::clipboard()->clear();
        Heard heard(f.child<QLabel>("lblAnnouncement"));
        Action(f, "actCopyResult")->trigger();
        QCOMPARE(heard.take(), QStringList{QStringLiteral("Result copied")});  // it was silent to a reader
        const QString line = QApplication::clipboard()->text();
        QCOMPARE(line, QString::fromStdString(tarnwick::DailyResultLine(
                           {day.year(), day.month(), day.day()}, game.score, 1, word.toStdString(), game.bestScore)));
        qInfo("copied: %s", qPrintable(line));

        // Stop again after the end records a high-score row as ever, but no second game.
        f.stopAndRecord(QStringLiteral("Ann"));
        QCOMPARE(RowsWithScore(f, score), 2);
        QCOMPARE(store.Games().size(), std::size_t(1));

        // The same grid again is practice, and untimed once Timed is unchecked.
        heard.take();
        Action(f, "actTodaysGrid")->trigger();
        QCOMPARE(heard.take(), QStringList{QStringLiteral("New game on today's grid, %1: this game is practice, 5 minutes")
                                               .arg(day.toString(Qt::ISODate))});
        f.child<QCheckBox>("chkTimed")->setChecked(false);
        f.stopAndRecord(QStringLiteral("Ann"));
        games = store.Games();
        QCOMPARE(games.size(), std::size_t(2));
        QCOMPARE(games[1].daily, GameRecord::Daily::Practice);
        QVERIFY(!games[1].timed);
        Action(f, "actCopyResult")->trigger();
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral(" practice: 0 points, no words")));
    }

    // A Stop before any game is a high-score row, as ever, but no game of the history.
    void stopBeforeAnyGameIsNoGame()
    {
        WindowFixture f(false);
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("tarnwick.history")));
        UseHistory(f, store);
        f.stopAndRecord(QStringLiteral("Ann"));
        QCOMPARE(RowsWithScore(f, QStringLiteral("0")), 1);
        QVERIFY(!QFileInfo::exists(store.path()));
        f.click("btnGenerate");
        f.stopAndRecord(QStringLiteral("Ann"));
        QCOMPARE(store.Games().size(), std::size_t(1));
        QCOMPARE(store.Games()[0].daily, GameRecord::Daily::No);
    }

    // The SQL lives in a module the game loads when a game ends: found, it keeps the game in the per-user file.
    void historyFromItsModule()
    {
        const std::unique_ptr<history::Store> store = history::OpenStore({QStringLiteral(GAME_HISTORY)});
        const std::size_t before = store->Games().size();
        GameRecord game;
        game.started = QDateTime::currentDateTimeUtc();
        game.ended = game.started.addSecs(300);
        game.score = 90;
        game.name = QStringLiteral("Ann");
        game.layouts = {QString(121, u'E')};
        QVERIFY(store->Record(game));
        QCOMPARE(store->TakeReport(), QString());
        const std::vector<GameRecord> games = store->Games();
        QCOMPARE(games.size(), before + 1);
        QCOMPARE(games.back().score, 90);
        QVERIFY(QFileInfo::exists(HistoryStore::PerUserFile()));
    }

    // Without the module (or with another release's) the game still keeps its score, and says once that its
    // history is missing.
    void historyModuleMissing()
    {
        const std::unique_ptr<history::Store> store =
            history::OpenStore({QStringLiteral("/nonexistent/tarnwick-history.so"), QStringLiteral(GAME_HISTORY ".txt"),
                                QStringLiteral(OTHER_MODULE)});
        GameRecord game;
        QVERIFY(!store->Record(game));
        QVERIFY(store->Games().empty());
        QVERIFY(store->TakeReport().contains(QStringLiteral("not installed")));
        QVERIFY(!store->Record(game));
        QCOMPARE(store->TakeReport(), QString());

        // This program's folder holds no module: the window's own history is the missing one.
        WindowFixture f(false);
        TfrmTarnwick::Services services;
        services.sounds = &f.cues;
        services.highscores = f.store.get();
        f.window = std::make_unique<TfrmTarnwick>(services);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.click("btnGenerate");
        f.stopAndRecord(QStringLiteral("Ann"));
        QCOMPARE(RowsWithScore(f, QStringLiteral("0")), 1);
        QVERIFY(f.text("lblStatus").contains(QStringLiteral("not installed")));
    }

    // Today's result is in the history, from another copy; this one cannot add its game just now. The
    // line it copies is practice all the same: a second try must not pass for the day's result.
    void resultHeldElsewhereIsPracticeWhileTheHistoryWaits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("full disk") << QStringLiteral("full disk");
        QTest::newRow("locked by another program") << QStringLiteral("locked by another program");
    }
    void resultHeldElsewhereIsPracticeWhileTheHistoryWaits()
    {
        QFETCH(QString, kind);
        WindowFixture f(false);
        QTemporaryDir dir;
        HistoryTrouble trouble(dir, kind, TodaysEarlierResult());
        QVERIFY(trouble.seeded);
        UseHistory(f, trouble.store());

        Action(f, "actTodaysGrid")->trigger();
        QVERIFY(!PlayAWord(f).isEmpty());
        f.stopAndRecord(QStringLiteral("Bo"));
        QCOMPARE(trouble.store().Waiting(), 1);
        QVERIFY(Action(f, "actCopyResult")->isEnabled());
        QApplication::clipboard()->clear();
        Action(f, "actCopyResult")->trigger();
        const QString line = QApplication::clipboard()->text();
        QVERIFY2(line.contains(QStringLiteral(" practice: ")), qPrintable(line));
    }

    // Fault guarded: with the history held by another program as the game started, the title said
    // "this game is your result", and the game, once the history was free, was kept as practice.
    void titlePromisesOnlyWhatIsKnown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("promise");
        QTest::newRow("held by another program") << QStringLiteral("shut to readers")
                                                 << QStringLiteral("your result if none is kept yet (the history cannot be read now)");
        QTest::newRow("on a full disk, still read") << QStringLiteral("full disk") << QStringLiteral("practice");
    }
    void titlePromisesOnlyWhatIsKnown()
    {
        QFETCH(QString, kind);
        QFETCH(QString, promise);
        WindowFixture f(false);
        QTemporaryDir dir;
        HistoryTrouble trouble(dir, kind, TodaysEarlierResult());
        QVERIFY(trouble.seeded);
        UseHistory(f, trouble.store());
        const QString caption = f.window->windowTitle();

        Action(f, "actTodaysGrid")->trigger();
        QCOMPARE(f.window->windowTitle(), caption + QStringLiteral(" \u2013 Today's grid, ")
                     + Today().toString(Qt::ISODate) + QStringLiteral(": this game is ") + promise);
        trouble.End();
        QVERIFY(!PlayAWord(f).isEmpty());
        f.stopAndRecord(QStringLiteral("Bo"));
        std::vector<GameRecord> games = trouble.store().Games();
        QCOMPARE(games.size(), std::size_t(2));
        QCOMPARE(games.back().daily, GameRecord::Daily::Practice);
    }

    // Fault guarded: the day's attempt reached disk only when it ended, so a kill during it left the day
    // unplayed. It is in the waiting file from its first second, where the next start (any copy) finds it.
    void attemptOnDiskFromItsStart()
    {
        WindowFixture f(false);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        HistoryStore store(path);
        UseHistory(f, store);
        QVERIFY(!history::WaitingGames(history::WaitingPathOf(path)).DayTried(Today(), QStringLiteral("en")));
        Action(f, "actTodaysGrid")->trigger();
        QVERIFY(history::WaitingGames(history::WaitingPathOf(path)).DayTried(Today(), QStringLiteral("en")));
        HistoryStore nextStart(path);
        QVERIFY(nextStart.DayPlayed(Today(), QStringLiteral("en")));
        QVERIFY(!nextStart.DayPlayed(Today(), QStringLiteral("de")));
    }

    // Fault guarded: "this game waits" stayed in the status line after the waiting games were written.
    void waitingToldOnlyWhileAGameWaits_data()
    {
        QTest::addColumn<QString>("next");  // the chance the waiting game gets
        QTest::newRow("the next game's end") << QStringLiteral("game");
        QTest::newRow("F4") << QStringLiteral("F4");
    }
    void waitingToldOnlyWhileAGameWaits()
    {
        QFETCH(QString, next);
        WindowFixture f(false);
        QTemporaryDir dir;
        HistoryTrouble trouble(dir, QStringLiteral("locked by another program"), GameRecord{});
        UseHistory(f, trouble.store());
        f.click("btnGenerate");
        f.stopAndRecord(QStringLiteral("Bo"));
        QVERIFY2(f.text("lblStatus").contains(QStringLiteral("waits")), qPrintable(f.text("lblStatus")));
        QCOMPARE(trouble.store().Waiting(), 1);

        trouble.End();
        if (next == u"game") {
            f.click("btnGenerate");
            f.stopAndRecord(QStringLiteral("Bo"));  // no word played: nothing else clears the line
        } else {
            WhenModal([](QWidget* window) { window->close(); });
            Action(f, "actStatistics")->trigger();
        }
        QCOMPARE(trouble.store().Waiting(), 0);
        QVERIFY2(!f.text("lblStatus").contains(QStringLiteral("waits")), qPrintable(f.text("lblStatus")));
    }

    // Whatever the history meets, the table has the game first, play goes on, and the status line tells it once.
    void troubleCostsNoScore_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : HistoryTrouble::Kinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void troubleCostsNoScore()
    {
        QFETCH(QString, kind);
        WindowFixture f(false);
        QTemporaryDir dir;
        HistoryTrouble trouble(dir, kind, GameRecord{});
        UseHistory(f, trouble.store());

        f.click("btnGenerate");
        QVERIFY(!PlayAWord(f).isEmpty());
        f.stopAndRecord(QStringLiteral("Bo"));
        const QString score = f.text("lblScore").mid(7);
        QCOMPARE(RowsWithScore(f, score), 1);
        QVERIFY2(f.text("lblStatus").startsWith(HistoryTrouble::ReportOf(kind)), qPrintable(f.text("lblStatus")));
        // Read whole: a report cut off mid-sentence says less. Each line's letters stand inside the status line.
        const QLabel* status = f.child<QLabel>("lblStatus");
        const QRect room = status->contentsRect();
        const QRect needed = status->fontMetrics().boundingRect(room, Qt::TextWordWrap, status->text());
        QVERIFY2(needed.height() - status->fontMetrics().descent() <= room.height() && needed.width() <= room.width(),
                 qPrintable(QStringLiteral("%1 needs %2x%3 of %4x%5")
                                .arg(status->text())
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height())));

        // Play goes on; the same trouble is not told again.
        f.child<QLabel>("lblStatus")->setText(QString());
        Action(f, "actTodaysGrid")->trigger();
        QVERIFY(f.grid()->isEnabled());
        QVERIFY(!PlayAWord(f).isEmpty());
        f.stopAndRecord(QStringLiteral("Bo"));
        QCOMPARE(RowsWithScore(f, f.text("lblScore").mid(7)), score == f.text("lblScore").mid(7) ? 2 : 1);
        // Only a new fact: where the waiting file cannot be written either, the day's attempt is not on disk.
        QCOMPARE(f.text("lblStatus"), kind == u"folder is a file"
                     ? QStringLiteral("Today's attempt could not be noted on disk: if Tarnwick is killed before it "
                                      "ends, it does not count.")
                     : QString());
        QVERIFY(Action(f, "actCopyResult")->isEnabled());  // the line needs no history
    }
    // One attempt a day: the first game started on the day's grid is its result, however it is left,
    // with the score it had; the next game on that grid is practice, and the title says which is which.
    void oneAttemptADay_data()
    {
        QTest::addColumn<QString>("leftBy");
        QTest::newRow("finished") << QStringLiteral("finished");
        QTest::newRow("left by Generate") << QStringLiteral("Generate");
        QTest::newRow("left by Ctrl+D") << QStringLiteral("Ctrl+D");
        QTest::newRow("quit") << QStringLiteral("quit");
        QTest::newRow("signal to quit") << QStringLiteral("signal");
    }
    void oneAttemptADay()
    {
        QFETCH(QString, leftBy);
        WindowFixture f(false);
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("tarnwick.history")));
        UseHistory(f, store);
        const QString caption = f.window->windowTitle();
        const QString day = Today().toString(Qt::ISODate);

        Action(f, "actTodaysGrid")->trigger();
        QCOMPARE(f.window->windowTitle(),
                 caption + QStringLiteral(" \u2013 Today's grid, ") + day + QStringLiteral(": this game is your result"));
        QVERIFY(!PlayAWord(f).isEmpty());
        const int score = f.text("lblScore").mid(7).toInt();
        QVERIFY(score > 0);
        if (leftBy == u"finished") {
            f.stopAndRecord(QStringLiteral("Ann"));
            QCOMPARE(f.window->windowTitle(), caption);
        } else if (leftBy == u"Generate") {
            f.click("btnGenerate");
            QCOMPARE(f.window->windowTitle(), caption);
        } else if (leftBy == u"Ctrl+D") {
            WhenModal([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
            Action(f, "actTodaysGrid")->trigger();
        } else {
            if (leftBy == u"quit")
                f.window->close();
            else
                f.window->CloseOnRequest();
            QTRY_VERIFY(!f.window->isVisible());
            UseHistory(f, store);
        }
        std::vector<GameRecord> games = store.Games();
        QCOMPARE(games.size(), std::size_t(1));
        QCOMPARE(games[0].daily, GameRecord::Daily::Result);
        QCOMPARE(games[0].day, Today());
        QCOMPARE(games[0].score, score);
        QCOMPARE(games[0].words.size(), std::size_t(1));
        QVERIFY(games[0].timed);
        qInfo("%s: id %lld, daily %d, day %s, score %d, words %d", qPrintable(leftBy), games[0].id,
              int(games[0].daily), qPrintable(games[0].day.toString(Qt::ISODate)), games[0].score,
              int(games[0].words.size()));

        // After it, every game on the grid is practice; left unfinished it leaves no row.
        if (leftBy == u"Generate")  // its game runs: Ctrl+D asks
            WhenModal([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
        if (leftBy != u"Ctrl+D")
            Action(f, "actTodaysGrid")->trigger();
        QCOMPARE(f.window->windowTitle(),
                 caption + QStringLiteral(" \u2013 Today's grid, ") + day + QStringLiteral(": this game is practice"));
        f.click("btnGenerate");
        QCOMPARE(store.Games().size(), std::size_t(1));
        WhenModal([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
        Action(f, "actTodaysGrid")->trigger();
        QVERIFY(!PlayAWord(f).isEmpty());
        f.stopAndRecord(QStringLiteral("Ann"));
        games = store.Games();
        QCOMPARE(games.size(), std::size_t(2));
        QCOMPARE(games[1].daily, GameRecord::Daily::Practice);
        QVERIFY(QApplication::clipboard() != nullptr);
        Action(f, "actCopyResult")->trigger();
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral(" practice: ")));
    }

    // Fault guarded: a look at the grid without the clock, then a timed game, gave a chosen result.
    void untimedLookIsTheAttempt()
    {
        WindowFixture f(false);
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("tarnwick.history")));
        UseHistory(f, store);
        f.child<QCheckBox>("chkTimed")->setChecked(false);
        Action(f, "actTodaysGrid")->trigger();
        QVERIFY(f.window->windowTitle().endsWith(QStringLiteral("this game is practice")));
        f.click("btnGenerate");
        f.child<QCheckBox>("chkTimed")->setChecked(true);
        WhenModal([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
        Action(f, "actTodaysGrid")->trigger();
        QVERIFY(f.window->windowTitle().endsWith(QStringLiteral("this game is practice")));
        f.stopAndRecord(QStringLiteral("Ann"));
        const std::vector<GameRecord> games = store.Games();
        QCOMPARE(games.size(), std::size_t(2));
        QCOMPARE(games[0].daily, GameRecord::Daily::Practice);
        QVERIFY(!games[0].timed);
        QCOMPARE(games[1].daily, GameRecord::Daily::Practice);
        QVERIFY(!store.DayResult(Today()));
    }

    // Ctrl+D during a game asks first, No by default; No keeps the game as it was.
    void ctrlDAsksBeforeEndingAGame()
    {
        WindowFixture f(false);
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("tarnwick.history")));
        UseHistory(f, store);
        f.click("btnGenerate");
        const QString first = f.letter({0, 0}) + f.letter({1, 0}) + f.letter({2, 0});
        QString text;
        bool noIsDefault = false;
        WhenModal([&](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            text = box->text();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            box->button(QMessageBox::No)->click();
        });
        Action(f, "actTodaysGrid")->trigger();
        QCOMPARE(text, QStringLiteral("End the current game?"));
        QVERIFY(noIsDefault);
        QCOMPARE(f.letter({0, 0}) + f.letter({1, 0}) + f.letter({2, 0}), first);
        QVERIFY(f.child<QTimer>("tmrCountDown")->isActive());
        QVERIFY(store.Games().empty());

        // Generate keeps its way: no question.
        f.click("btnGenerate");
        QVERIFY(f.grid()->isEnabled());
    }

    // Each language has its own attempt at the day's grid: a window that played one language's
    // grid today titles another's as the result, and keeps it as such however it is left.
    // Fault guarded: the window's note of the day's attempt left out the language, so after German
    // English was "practice" in the title and, left unfinished, not kept at all.
    void attemptPerLanguageInOneSession_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("leftBy");
        QTest::newRow("German, then English finished") << "de" << "en" << "finished";
        QTest::newRow("German, then English left by Generate") << "de" << "en" << "Generate";
        QTest::newRow("German, then English left by a quit") << "de" << "en" << "quit";
        QTest::newRow("English, then German left by Generate") << "en" << "de" << "Generate";
        QTest::newRow("German, then French left by Generate") << "de" << "fr" << "Generate";
    }
    void attemptPerLanguageInOneSession()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, leftBy);
        WindowFixture f(false);
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("tarnwick.history")));
        UseHistory(f, store);

        f.pickLanguage(first);
        Action(f, "actTodaysGrid")->trigger();
        f.stopAndRecord(QStringLiteral("Ann"));
        QVERIFY(store.DayResult(Today(), first));

        f.pickLanguage(second);
        const QString caption = f.window->windowTitle();
        Action(f, "actTodaysGrid")->trigger();
        const QString title = f.window->windowTitle();
        if (leftBy == u"finished") {
            f.stopAndRecord(QStringLiteral("Ann"));
        } else if (leftBy == u"Generate") {
            f.click("btnGenerate");
        } else {
            f.window->close();
            QTRY_VERIFY(!f.window->isVisible());
        }
        // What is kept first: the title alone would hide a game left and lost.
        const std::vector<GameRecord> games = store.Games();
        QCOMPARE(games.size(), std::size_t(2));
        QCOMPARE(games[1].language, second);
        QCOMPARE(games[1].day, Today());
        QCOMPARE(games[1].daily, GameRecord::Daily::Result);
        QVERIFY(store.DayResult(Today(), second));
        QCOMPARE(title, DayTitle(caption, false));
    }

    // Each language has its own attempt across sessions too: the history the next start reads tells
    // one language's day from another's.
    // Fault guarded: the history's "played today?" ignored the language, so a new session titled the
    // other language's first game on the day's grid "practice" while the history kept it as the result.
    void attemptPerLanguageInANewSession_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("German, then English") << "de" << "en";
        QTest::newRow("English, then German") << "en" << "de";
        QTest::newRow("German, then Swedish") << "de" << "sv";
    }
    void attemptPerLanguageInANewSession()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        WindowFixture f(false);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
        {
            HistoryStore store(path);
            UseHistory(f, store);
            f.pickLanguage(first);
            Action(f, "actTodaysGrid")->trigger();
            f.stopAndRecord(QStringLiteral("Ann"));
            f.window.reset();
        }

        HistoryStore store(path);  // the next start's
        UseHistory(f, store);
        f.pickLanguage(second);
        const QString caption = f.window->windowTitle();
        Action(f, "actTodaysGrid")->trigger();
        QCOMPARE(f.window->windowTitle(), DayTitle(caption, false));
        QVERIFY(store.DayPlayed(Today(), first));
        f.click("btnGenerate");  // left: the day's attempt still counts
        const std::optional<GameRecord> result = store.DayResult(Today(), second);
        QVERIFY(result);
        QCOMPARE(result->language, second);

        // And the first language's grid is practice in this session as well.
        f.stopAndRecord(QStringLiteral("Ann"));
        f.pickLanguage(first);
        const QString firstCaption = f.window->windowTitle();
        Action(f, "actTodaysGrid")->trigger();
        QCOMPARE(f.window->windowTitle(), DayTitle(firstCaption, true));
    }

    // Where the history cannot tell (it could not take the day's attempt), the window still knows
    // which of its own games on the day's grid was the attempt: a second in the same language is practice.
    // Fault guarded: the window noted the day of its attempt but not its language, so the next game was
    // titled and shared as the result again.
    void secondTryPracticeWhileTheHistoryFails_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : HistoryTrouble::Kinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void secondTryPracticeWhileTheHistoryFails()
    {
        QFETCH(QString, kind);
        WindowFixture f(false);
        QTemporaryDir dir;
        HistoryTrouble trouble(dir, kind, GameRecord{});
        UseHistory(f, trouble.store());
        f.pickLanguage(QStringLiteral("de"));
        const QString caption = f.window->windowTitle();
        Action(f, "actTodaysGrid")->trigger();
        // A history that cannot be read at all cannot say the day is unplayed: the title promises no more.
        const bool unread = kind == u"folder is a file" || kind == u"newer schema";
        QCOMPARE(f.window->windowTitle(),
                 unread ? caption + QStringLiteral(" \u2013 Today's grid, ") + Today().toString(Qt::ISODate)
                         + QStringLiteral(": this game is your result if none is kept yet (the history cannot be read now)")
                        : DayTitle(caption, false));
        f.stopAndRecord(QStringLiteral("Bo"));

        Action(f, "actTodaysGrid")->trigger();
        QCOMPARE(f.window->windowTitle(), DayTitle(caption, true));
        f.stopAndRecord(QStringLiteral("Bo"));
        QApplication::clipboard()->clear();
        Action(f, "actCopyResult")->trigger();
        QVERIFY2(QApplication::clipboard()->text().contains(QStringLiteral(" practice: ")),
                 qPrintable(QApplication::clipboard()->text()));
    }
};

QTEST_MAIN(TestTodaysGrid)
#include "test_todaysgrid.moc"
