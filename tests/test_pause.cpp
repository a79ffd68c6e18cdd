#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTime>
#include <QTimer>

namespace {

bool Activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

QTimer* Clock(const WindowFixture& f)
{
    return f.child<QTimer>("tmrCountDown");
}

// One tick of the clock, a second after the last, whether it runs or not.
void Tick(const WindowFixture& f)
{
    QVERIFY(f.tick());
}

void PressPause(const WindowFixture& f, const QString& key)
{
    if (key == u"Pause")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Pause);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    Q_UNUSED(f);
}

// What the window shows and allows at one moment, seen from outside.
struct Seen {
    QString cover;
    QString letter;    // of cell (0, 0), as a screen reader is told it
    bool clockActive = false;
    QString clock;     // the label after one more tick
    QString word;      // the word box after a click on a cell and two letters typed
};

// Probes the window; the tick and the picks change the game only when it is not paused.
Seen Probe(const WindowFixture& f)
{
    Seen seen;
    seen.cover = f.grid()->cover();
    seen.letter = f.letter({0, 0});
    seen.clockActive = Clock(f)->isActive();
    Tick(f);
    seen.clock = f.text("lblTimer");
    auto* box = f.child<QLineEdit>("txtWord");
    f.clickCell({5, 5});
    QTest::keyClicks(box, QStringLiteral("ea"));
    seen.word = box->text();
    return seen;
}

const QString kCover = QStringLiteral("Paused \u2013 press Ctrl+P to go on");

}  // namespace

class TestPause : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }

    // Paused by a key or held by each window that holds the clock: the letters go, the clock holds,
    // picks and typing are refused; then all comes back, and the clock goes on from the same second.
    void pausedAndResumed_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("Ctrl+P") << QStringLiteral("Ctrl+P");
        QTest::newRow("Pause key") << QStringLiteral("Pause");
        QTest::newRow("About") << QStringLiteral("Button2");
        QTest::newRow("Scores") << QStringLiteral("Button3");
        QTest::newRow("Statistics") << QStringLiteral("actStatistics");
        QTest::newRow("Keys") << QStringLiteral("actKeys");
        QTest::newRow("End the game? No") << QStringLiteral("actTodaysGrid");
    }
    void pausedAndResumed()
    {
        QFETCH(QString, by);
        WindowFixture f;
        QVERIFY(Activate(f.window.get()));
        f.click("btnGenerate");
        Tick(f);
        Tick(f);
        QCOMPARE(f.text("lblTimer"), QStringLiteral("4:58"));
        const QString letter = f.letter({0, 0});
        QCOMPARE(letter.size(), 1);

        Seen during;
        bool probed = false;
        if (by.startsWith(u"Ctrl") || by == u"Pause") {
            PressPause(f, by);
            during = Probe(f);
            probed = true;
            QCOMPARE(f.child<QLabel>("lblAnnouncement")->text(), QStringLiteral("Paused"));
            PressPause(f, by);
        } else {
            WhenModal([&](QWidget* dialog) {
                during = Probe(f);
                probed = true;
                dialog->close();
            });
            if (by.startsWith(u"act"))
                f.child<QAction>(qPrintable(by))->trigger();
            else
                f.click(qPrintable(by));
        }
        QVERIFY(probed);
        QCOMPARE(during.cover, by.startsWith(u"Ctrl") || by == u"Pause" ? kCover : QStringLiteral("Paused"));
        QCOMPARE(during.letter, QString());
        QVERIFY(!during.clockActive);
        QCOMPARE(during.clock, QStringLiteral("4:58"));
        QCOMPARE(during.word, QString());

        // Going on: the letters, the clock and picking are back.
        QCOMPARE(f.grid()->cover(), QString());
        QCOMPARE(f.letter({0, 0}), letter);
        QVERIFY(Clock(f)->isActive());
        Tick(f);
        QCOMPARE(f.text("lblTimer"), QStringLiteral("4:57"));
        f.clickCell({0, 0});
        QCOMPARE(f.child<QLineEdit>("txtWord")->text(), letter);
    }

    // Fault guarded: a refused letter said "No Q on the grid", telling what the cover hides.
    void typingWhilePausedTellsOnlyThePause()
    {
        WindowFixture f;
        QVERIFY(Activate(f.window.get()));
        f.click("btnGenerate");
        f.child<QAction>("actPause")->trigger();
        f.cues.played.clear();
        Heard heard(f.child<QLabel>("lblAnnouncement"));
        QTest::keyClicks(f.child<QLineEdit>("txtWord"), QStringLiteral("qzx"));
        QCOMPARE(f.text("lblStatus"), QStringLiteral("Paused"));
        QCOMPARE(heard.lines, QStringList{QStringLiteral("Paused")});  // once for the word, not each letter
        QVERIFY(f.cues.played.isEmpty());
        QCOMPARE(f.child<QLineEdit>("txtWord")->text(), QString());
    }

    // Not one pixel of a letter while paused: the grid looks the same whatever letters it holds.
    void coverDrawsNoLetter()
    {
        WindowFixture f;
        f.click("btnGenerate");
        const QImage shown = f.grid()->grab().toImage();
        f.child<QAction>("actPause")->trigger();
        const QImage paused = f.grid()->grab().toImage();
        f.grid()->setCells(QString(121, u'W'));
        QCOMPARE(f.grid()->grab().toImage(), paused);
        QVERIFY(paused != shown);
        f.child<QAction>("actPause")->trigger();
        QCOMPARE(f.grid()->cover(), QString());
        QCOMPARE(f.grid()->grab().toImage().size(), shown.size());
        QVERIFY(f.grid()->grab().toImage() != paused);
    }

    // Only a running game pauses; an untimed one does too, and Stop or Generate ends a pause.
    void pausesOnlyARunningGame()
    {
        WindowFixture f;
        QAction* pause = f.child<QAction>("actPause");
        QVERIFY(pause->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_P)));
        QVERIFY(pause->shortcuts().contains(QKeySequence(Qt::Key_Pause)));
        pause->trigger();
        QCOMPARE(f.grid()->cover(), QString());  // before any game

        f.click("btnGenerate");
        f.child<QCheckBox>("chkTimed")->setChecked(false);
        pause->trigger();
        QCOMPARE(f.grid()->cover(), kCover);
        QVERIFY(!Clock(f)->isActive());
        f.click("btnGenerate");
        QCOMPARE(f.grid()->cover(), QString());
        QVERIFY(Clock(f)->isActive());

        pause->trigger();
        f.stopAndRecord(QStringLiteral("Ann"));
        QCOMPARE(f.grid()->cover(), QString());
        QVERIFY(!Clock(f)->isActive());
        pause->trigger();
        QCOMPARE(f.grid()->cover(), QString());  // after the end
    }

    // Fault guarded: a program stopped (SIGSTOP) or stalled with the letters shown held its clock, free time.
    void stallCaughtUpAtTheNextTick_data()
    {
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<bool>("paused");  // the player's pause on through the stall
        QTest::addColumn<QString>("clock");  // after the next tick
        QTest::newRow("none") << 1000 << false << "4:59";
        QTest::newRow("ten seconds") << 10000 << false << "4:50";
        QTest::newRow("ten and a half seconds") << 10500 << false << "4:50";
        QTest::newRow("four minutes") << 240000 << false << "1:00";
        QTest::newRow("paused: the letters hidden, nothing counts") << 60000 << true << "4:59";
    }
    void stallCaughtUpAtTheNextTick()
    {
        QFETCH(int, stallMs);
        QFETCH(bool, paused);
        QFETCH(QString, clock);
        WindowFixture f;
        f.click("btnGenerate");
        f.passTime(0);
        if (paused)
            f.child<QAction>("actPause")->trigger();
        f.passTime(stallMs);
        if (paused) {
            f.child<QAction>("actPause")->trigger();
            f.passTime(1000);
        }
        QVERIFY(QMetaObject::invokeMethod(Clock(f), "timeout"));
        QCOMPARE(f.text("lblTimer"), clock);
        QVERIFY(f.grid()->isEnabled());
    }

    // A stall past the end of the game ends it at the next tick.
    void stallPastTheEndEndsTheGame()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.passTime(0);
        bool prompted = false;
        QString clockAtPrompt;
        WhenModal([&](QWidget* prompt) {
            prompted = true;
            clockAtPrompt = f.text("lblTimer");
            WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
            qobject_cast<QDialog*>(prompt)->reject();
        });
        f.passTime(3600 * 1000);
        QVERIFY(QMetaObject::invokeMethod(Clock(f), "timeout"));
        QVERIFY(prompted);
        QCOMPARE(clockAtPrompt, QStringLiteral("0:00"));
        QVERIFY(!f.grid()->isEnabled());
        QVERIFY(!Clock(f)->isActive());
    }

    // Fault guarded: a pause pressed on and off every half second kept the clock from ever counting.
    void halfSecondsBetweenPausesAddUp()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.passTime(0);
        for (int i = 0; i < 4; ++i) {
            f.passTime(500);
            f.child<QAction>("actPause")->trigger();
            f.passTime(500);  // paused: no time for the clock
            f.child<QAction>("actPause")->trigger();
        }
        QVERIFY(QMetaObject::invokeMethod(Clock(f), "timeout"));
        QCOMPARE(f.text("lblTimer"), QStringLiteral("4:58"));
        QVERIFY(Clock(f)->isActive());
    }

    // A window opened while paused leaves the game paused: closing it does not start the clock.
    void windowWhilePausedKeepsThePause()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.child<QAction>("actPause")->trigger();
        QString coverDuring;
        WhenModal([&](QWidget* dialog) {
            coverDuring = f.grid()->cover();
            dialog->close();
        });
        f.click("Button2");
        QCOMPARE(coverDuring, kCover);
        QCOMPARE(f.grid()->cover(), kCover);
        QVERIFY(!Clock(f)->isActive());
        f.child<QAction>("actPause")->trigger();
        QVERIFY(Clock(f)->isActive());
    }

    // A hold keeps what is left of the clock's second: runs shorter than a second, one after another
    // with holds between, add up to whole seconds on the clock.
    // Fault guarded: each pause or window restarted the second, so Ctrl+P twice every half second
    // stopped the clock for good.
    void holdKeepsTheRestOfTheSecond_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("Ctrl+P") << QStringLiteral("Ctrl+P");
        QTest::newRow("Pause key") << QStringLiteral("Pause");
        QTest::newRow("About") << QStringLiteral("Button2");
    }
    void holdKeepsTheRestOfTheSecond()
    {
        QFETCH(QString, by);
        WindowFixture f;
        QVERIFY(Activate(f.window.get()));
        f.click("btnGenerate");
        QVERIFY(f.text("lblTimer").startsWith(QStringLiteral("5:00")));

        // Real time, as the player's: how long the clock ran is measured, never assumed.
        qint64 ran = 0;
        int runs = 0;
        QElapsedTimer running;
        while (ran < 3500) {
            running.start();
            QTest::qWait(350);
            if (by == u"Button2") {
                WhenModal([](QWidget* dialog) { QTimer::singleShot(100, dialog, &QWidget::close); });
                ran += running.elapsed();
                f.click("Button2");
            } else {
                PressPause(f, by);
                ran += running.elapsed();
                QTest::qWait(100);
                QCOMPARE(f.grid()->cover(), kCover);
                PressPause(f, by);
            }
            ++runs;
            QCOMPARE(f.grid()->cover(), QString());
        }
        const QTime left = QTime::fromString(f.text("lblTimer").section(u' ', 0, 0), QStringLiteral("m:ss"));
        const int ticks = 300 - (left.minute() * 60 + left.second());
        const QString seen = QStringLiteral("the clock ran %1 ms in %2 runs and shows %3: %4 seconds ticked")
                                 .arg(ran)
                                 .arg(runs)
                                 .arg(f.text("lblTimer"))
                                 .arg(ticks);
        qInfo("%s", qPrintable(seen));
        // Each run of the clock ends early by a little (the time to hold it): one second of slack.
        QVERIFY2(ticks >= int(ran / 1000) - 1, qPrintable(seen));
    }
};

QTEST_MAIN(TestPause)
#include "test_pause.moc"
