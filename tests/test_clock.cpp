/*
 * Checks the countdown without waiting for real time: the tests call Tick themselves, then read
 * SecondsLeft, Paused and the texts made from the seconds left. Each test that needs a game makes
 * a fresh one, begins it with Generate or Start and then drives it, since a pause takes hold only
 * once a game runs. SteadySeconds is tested apart from Game, on made-up millisecond readings, for
 * how many seconds are newly due at each reading. The slots share no state, so they can run in any
 * order.
 */
#include "game.h"

#include <QTest>

using namespace tarnwick;

// Qt Test runs face() once for each row that face_data() adds, and pairs the other _data slots in
// the same way. QFETCH looks a column up by name and needs the very type given to addColumn, so
// change both together.
class TestClock : public QObject {
    Q_OBJECT

private slots:
    void face_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("full") << 300 << "5:00" << false;
        QTest::newRow("first tick") << 299 << "4:59" << false;
        QTest::newRow("padded seconds") << 65 << "1:05" << false;
        QTest::newRow("a minute") << 60 << "1:00" << false;
        QTest::newRow("half a minute is not red") << 30 << "0:30" << false;
        // Together with the row for 30 this fixes the boundary: red begins below half a minute,
        // not at it.
        QTest::newRow("red from 0:29") << 29 << "0:29" << true;
        QTest::newRow("red under ten") << 9 << "0:09" << true;
        QTest::newRow("zero") << 0 << "0:00" << true;
        // 89 seconds also shows 29 after the colon, so this row fails if red is worked out from
        // the seconds part instead of the whole time left.
        QTest::newRow("1:29 is not red") << 89 << "1:29" << false;
    }

    void face()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QFETCH(bool, red);
        const ClockFace f = FaceFor(seconds);
        QCOMPARE(QString::fromStdString(f.text), text);
        QCOMPARE(f.red, red);
    }

    void threeHundredTicksEndTheGame()
    {
        RandomEngine random(1);
        Game game;
        game.Generate(random);
        // Counting from 1 makes kGameSeconds - 1 ticks, none of which may end the game; the
        // message gives the tick that did. The tick after the loop is the one that must return
        // true.
        for (int i = 1; i < kGameSeconds; ++i)
            QVERIFY2(!game.Tick(), qPrintable(QString::number(i)));
        QVERIFY(game.Tick());
        QCOMPARE(game.SecondsLeft(), 0);
    }

    void announcements_data()
    {
        QTest::addColumn<int>("seconds");  // the second the clock reaches
        QTest::addColumn<QString>("told");
        QTest::newRow("first tick: silent") << 299 << "";
        QTest::newRow("4:00") << 240 << "4 minutes left";
        QTest::newRow("3:59: silent") << 239 << "";
        QTest::newRow("3:00") << 180 << "3 minutes left";
        QTest::newRow("2:00") << 120 << "2 minutes left";
        QTest::newRow("1:30: silent") << 90 << "";
        QTest::newRow("1:00, one minute") << 60 << "1 minute left";
        QTest::newRow("0:31: silent") << 31 << "";
        QTest::newRow("0:30") << 30 << "30 seconds left";
        QTest::newRow("0:29, red: silent") << 29 << "";
        QTest::newRow("0:10") << 10 << "10 seconds left";
        QTest::newRow("0:09: silent") << 9 << "";
        QTest::newRow("0:01: silent") << 1 << "";
        QTest::newRow("0:00: the end is told instead") << 0 << "";
    }

    // A game's clock, ticked without waiting, tells the time left only at its marks.
    void announcements()
    {
        QFETCH(int, seconds);
        QFETCH(QString, told);
        RandomEngine random(1);
        Game game;
        game.Generate(random);
        // Row 240 stops here as soon as SecondsLeft reads 240. Row 0 ticks through the end of the
        // game, so SecondsLeft must still read 0 afterwards.
        while (game.SecondsLeft() > seconds)
            game.Tick();
        QCOMPARE(QString::fromStdString(ClockAnnouncement(game.SecondsLeft())), told);
    }

    // Fault guarded: a reader told of every second, or of none.
    void aWholeGameIsToldSixTimes()
    {
        RandomEngine random(1);
        Game game;
        game.Generate(random);
        QStringList told;
        bool timeUp = false;
        while (!timeUp) {
            // The text is asked for after the tick, for the second just reached. The final round
            // therefore asks at 0 as well, and must add nothing to the list.
            timeUp = game.Tick();
            if (const std::string text = ClockAnnouncement(game.SecondsLeft()); !text.empty())
                told << QString::fromStdString(text);
        }
        // Comparing whole lists also catches a mark told twice or out of order.
        QCOMPARE(told, (QStringList{"4 minutes left", "3 minutes left", "2 minutes left", "1 minute left",
                                    "30 seconds left", "10 seconds left"}));
    }

    void endAnnouncement_data()
    {
        QTest::addColumn<bool>("timeUp");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("words");
        QTest::addColumn<QString>("told");
        QTest::newRow("time up") << true << 1360 << 12 << "Time is up. Score: 1360, 12 words.";
        QTest::newRow("stopped") << false << 1360 << 12 << "Game over. Score: 1360, 12 words.";
        QTest::newRow("one word") << true << 360 << 1 << "Time is up. Score: 360, 1 word.";
        // Zero takes the plural; only a count of exactly 1 gives "word".
        QTest::newRow("no word") << false << 0 << 0 << "Game over. Score: 0, 0 words.";
    }

    void endAnnouncement()
    {
        QFETCH(bool, timeUp);
        QFETCH(int, score);
        QFETCH(int, words);
        QFETCH(QString, told);
        const std::string text =
            EndAnnouncement(timeUp ? GameEnd::TimeUp : GameEnd::Stopped, score, std::size_t(words));
        QCOMPARE(QString::fromStdString(text), told);
    }
    // Paused by the player, held by a window, or both: no second passes and no letter is taken;
    // once nothing holds it the game goes on from the same second.
    void pauseHoldsTheGame_data()
    {
        // Use 0 or 1 only: the test expects every toggle in its loop to return true, and a second
        // one would switch the pause off and return false.
        QTest::addColumn<int>("pauses");  // player's pause toggles
        QTest::addColumn<int>("holds");   // windows holding the clock at once
        QTest::newRow("paused by the player") << 1 << 0;
        QTest::newRow("held by a window") << 0 << 1;
        QTest::newRow("held by a window over another") << 0 << 2;
        QTest::newRow("paused and held") << 1 << 1;
    }
    void pauseHoldsTheGame()
    {
        QFETCH(int, pauses);
        QFETCH(int, holds);
        Game game;
        // With an A in every cell, both Pick({0, 0}) and Type('a') have a letter to take once the
        // game runs. The lower-case 'a' also shows that typing ignores case.
        game.Start(std::string(kCellCount, 'A'));
        // One second passes before the pause, so a clock that went back to the start would be told
        // apart from one that stood still.
        QVERIFY(!game.Tick());
        for (int i = 0; i < pauses; ++i)
            QVERIFY(game.TogglePause());
        for (int i = 0; i < holds; ++i)
            game.Hold();
        QVERIFY(game.Paused());
        QVERIFY(!game.Tick());
        QCOMPARE(game.SecondsLeft(), kGameSeconds - 1);
        QVERIFY(!game.Pick({0, 0}));
        QVERIFY(!game.Type('a'));
        QCOMPARE(game.Word(), std::string());
        // Holds are counted, and each needs its own Release. With two holds, Paused must still be
        // true after the first release.
        for (int i = 0; i < holds; ++i) {
            QVERIFY(game.Paused());
            game.Release();
        }
        // Releasing the windows must not undo the player's own pause, which ends only by another
        // toggle; that toggle returns false, the new state.
        QCOMPARE(game.Paused(), pauses > 0);
        if (pauses > 0)
            QVERIFY(!game.TogglePause());
        QVERIFY(!game.Paused());
        QVERIFY(!game.Tick());
        // Three ticks were made but only two count: the one during the pause is lost, not made up
        // later.
        QCOMPARE(game.SecondsLeft(), kGameSeconds - 2);
        QVERIFY(game.Pick({0, 0}));
        QVERIFY(game.Type('a'));
    }

    // Steps, each "run T", "hold T", "reset" or "count T = N" (N seconds counted at T), T in milliseconds
    // of the steady clock.
    void steadySeconds_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("a second a tick") << "run 0, count 1000 = 1, count 2000 = 1, count 3001 = 1";
        // A tick may come up to 100 ms early and still count: 1900 gives the second second, while
        // 899 in the next row, 101 ms early, gives none.
        QTest::newRow("a tick a little early counts its second") << "run 0, count 950 = 1, count 1900 = 1";
        QTest::newRow("a tick well before the second ends counts nothing")
            << "run 0, count 500 = 0, count 899 = 0, count 1000 = 1";
        // Fault guarded: a program stopped (SIGSTOP) with the letters shown kept its clock where it was.
        QTest::newRow("a stall is caught up at the next tick") << "run 0, count 1000 = 1, count 13000 = 12";
        QTest::newRow("a stall past the end counts every second") << "run 0, count 400000 = 400";
        // Only running time adds up: 400 ms before the hold and 600 ms from 10400 to 11000 make
        // the one second.
        QTest::newRow("held time counts nothing") << "run 0, hold 400, count 9000 = 0, run 10400, count 11000 = 1";
        // At 5250 the run time is 600 + 250 = 850 ms, too little; at 5400 it is 600 + 400 = 1000
        // ms.
        QTest::newRow("the part of a second run before a hold is kept")
            << "run 0, hold 600, run 5000, count 5250 = 0, count 5400 = 1";
        // Fault guarded: a pause pressed on and off every half second stopped the clock for good.
        QTest::newRow("half seconds between holds add up")
            << "run 0, hold 500, run 1000, hold 1500, run 2000, hold 2500, run 3000, hold 3500, count 3500 = 2";
        QTest::newRow("a stall before a hold counts after it") << "run 0, hold 9000, run 20000, count 20000 = 9";
        // Were the second run to restart the measure, only 300 ms would have passed at 1000 and
        // nothing would count.
        QTest::newRow("running twice keeps the first start") << "run 0, run 700, count 1000 = 1";
        QTest::newRow("holding twice keeps the first hold") << "run 0, hold 1000, hold 5000, count 5000 = 1";
        QTest::newRow("a reading before the start is no time") << "run 1000, count 500 = 0, count 2000 = 1";
        // An earlier reading gives 0, not a negative number, and does not lower the total: at 3000
        // only the third second is new.
        QTest::newRow("what was counted stays counted") << "run 0, count 2000 = 2, count 1500 = 0, count 3000 = 1";
        // Reset must also forget the 3 seconds already counted, or the first second of the next
        // run would seem to be counted already.
        QTest::newRow("reset: nothing run, held")
            << "run 0, count 3000 = 3, reset, count 9000 = 0, run 9000, count 10000 = 1";
    }

    void steadySeconds()
    {
        QFETCH(QString, steps);
        SteadySeconds seconds;
        for (const QString& step : steps.split(QStringLiteral(", "))) {
            const QStringList words = step.split(u' ');
            if (words[0] == u"run") {
                seconds.Run(words[1].toLongLong());
            } else if (words[0] == u"hold") {
                seconds.Hold(words[1].toLongLong());
            } else if (words[0] == u"reset") {
                seconds.Reset();
                QVERIFY(!seconds.Running());
            } else {
                // Anything but run, hold or reset lands here, so the check for four words (count,
                // T, =, N) also stops many a mistyped step before words[3] is read.
                QCOMPARE(words.size(), 4);
                QVERIFY2(seconds.Count(words[1].toLongLong()) == words[3].toLongLong(), qPrintable(step));
            }
        }
    }

    // Only a running game pauses; an end or a new game leaves no pause behind.
    void pauseOnlyWhileRunning()
    {
        Game game;
        QVERIFY(!game.TogglePause());
        // A hold before the start has no effect, and it is never released: the later starts must
        // not be paused by it.
        game.Hold();
        QVERIFY(!game.Paused());
        game.Start(std::string(kCellCount, 'A'));
        QVERIFY(game.TogglePause());
        // Pause and hold are both active when the game ends, so End has to clear the two of them,
        // with no Release to help.
        game.Hold();
        game.End();
        QVERIFY(!game.Paused());
        QVERIFY(!game.TogglePause());
        game.Start(std::string(kCellCount, 'A'));
        QVERIFY(game.TogglePause());
        // This start comes while the game is still paused, without an End between, and must drop
        // the pause by itself.
        game.Start(std::string(kCellCount, 'A'));
        QVERIFY(!game.Paused());
    }
};

// No widget is used, so the guiless main, with a QCoreApplication, lets these tests run without a
// display.
QTEST_GUILESS_MAIN(TestClock)
#include "test_clock.moc"
