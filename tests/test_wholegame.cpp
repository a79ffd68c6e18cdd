/*
 * Plays whole games through the real main window and checks what they leave behind: the high-score
 * file, the history, the name field, the countdown label and the cues. Each test builds its own
 * WindowFixture, so it starts from fresh files and settings. The dialogs are modal, so a test arms
 * WhenModal before the click or tick that opens one. The callback copies out what it sees, arms
 * another callback for the table that follows a name prompt, and closes the dialog; the
 * comparisons come afterwards. Time is real, moved by hand or sped up through the fixture's steady
 * clock.
 */
#include "testsupport.h"
#include "highscorefile.h"
#include "uAbout.h"
#include "uHighscore.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Reads the file back from disk, so the tests check what was written and not what the window holds
// in memory.
QList<HighscoreRow> rowsIn(const QString& path)
{
    return HighscoreFormat::Decode(ReadFile(path)).rows;
}

QTimer* clock(const WindowFixture& f)
{
    return f.child<QTimer>("tmrCountDown");
}

}  // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills a table for its namesake,
// which then runs once per row and fetches the columns by name.
class TestWholeGame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }

    // The clock runs 300 ticks, then ends the game in its stated order; a fast
    // timer stands in for five minutes.
    void clockEndsTheGame()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.runClockFast();
        // These start at the values that fail the checks below, so a callback that never ran
        // cannot pass for a good result.
        bool prompted = false;
        QString timerAtPrompt;
        bool gridEnabledAtPrompt = true;
        bool clockActiveAtPrompt = true;
        WhenModal([&](QWidget* prompt) {
            prompted = true;
            timerAtPrompt = f.text("lblTimer");
            gridEnabledAtPrompt = f.grid()->isEnabled();
            clockActiveAtPrompt = clock(f)->isActive();
            // Armed before the prompt is accepted: its poll cannot fire until this callback has
            // returned to an event loop, and by then the table, not the prompt, is the modal
            // dialog to find.
            WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
            qobject_cast<QDialog*>(prompt)->accept();
        }, 20000);
        // No click opens this prompt. The countdown does, from inside the event loop that this
        // wait keeps running.
        QTRY_VERIFY_WITH_TIMEOUT(prompted, 20000);
        QCOMPARE(timerAtPrompt, QStringLiteral("0:00"));
        QVERIFY(!gridEnabledAtPrompt);
        QVERIFY(!clockActiveAtPrompt);
        QCOMPARE(f.cues.played.last(), Cue::Clap);
        QTRY_COMPARE(rowsIn(f.store->activePath()).size(), 1);
        QCOMPARE(f.child<QLabel>("lblTimer")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(f.window->findChildren<TfrmHighscore*>().isEmpty());
    }

    void untimedClockStandsStill()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.runClockFast();
        // No event loop runs between the speed-up and this line, so no fast tick can take a second
        // off before Timed is unchecked.
        f.child<QCheckBox>("chkTimed")->setChecked(false);
        QTest::qWait(100);
        QCOMPARE(f.text("lblTimer"), QStringLiteral("5:00 Minutes Remaining"));
        QVERIFY(clock(f)->isActive());  // ticking, but not counting
        // Back to one tick a second, because at one per millisecond the label would have run past
        // 4:59 before the polling below could see it.
        clock(f)->setInterval(1000);
        f.child<QCheckBox>("chkTimed")->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(f.text("lblTimer"), QStringLiteral("4:59"), 15000);
    }

    // With Timed off the steady clock's seconds pass uncounted: checked again, the count goes on from
    // where it stood, not from where the time has run to.
    void untimedSecondsPassUncounted()
    {
        WindowFixture f;
        f.click("btnGenerate");
        QVERIFY(f.tick());
        f.child<QCheckBox>("chkTimed")->setChecked(false);
        // With the tick that follows, 61 seconds pass while Timed is off. The label must stay at
        // 4:59, and the one counted tick after rechecking must give 4:58, not 3:57.
        f.passTime(60000);
        QVERIFY(f.tick());
        QCOMPARE(f.text("lblTimer"), QStringLiteral("4:59"));
        f.child<QCheckBox>("chkTimed")->setChecked(true);
        QVERIFY(f.tick());
        QCOMPARE(f.text("lblTimer"), QStringLiteral("4:58"));
    }

    void stopRecordsTheGame()
    {
        WindowFixture f;
        f.click("btnGenerate");
        // The path has three cells, so the word is three letters long, and 30 is the score
        // expected for it alone.
        const QList<QPoint> path = f.findWordPath();
        QString word;
        for (QPoint cell : path) {
            f.clickCell(cell);
            word += f.letter(cell);
        }
        f.click("Button1");
        // The accented letter, the tags and the quotation marks must all come back unchanged, both
        // from the file and in txtName.
        f.stopAndRecord(QStringLiteral("Zoë <i>the</i> \"best\""));
        QCOMPARE(rowsIn(f.store->activePath()),
                 (QList<HighscoreRow>{{"30", QStringLiteral("Zoë <i>the</i> \"best\""), word}}));
        QCOMPARE(f.child<QLineEdit>("txtName")->text(), QStringLiteral("Zoë <i>the</i> \"best\""));
        QVERIFY(!f.grid()->isEnabled());
        QVERIFY(!clock(f)->isActive());
        QCOMPARE(f.cues.played.last(), Cue::Clap);
        QVERIFY(f.window->findChildren<QDialog*>().isEmpty());
    }

    void historyTimesTheGame_data()
    {
        QTest::addColumn<bool>("byClock");
        QTest::addColumn<int>("lasted");  // ms the game ran
        QTest::newRow("Stop") << false << 9000;
        QTest::newRow("the clock") << true << 300000;
    }

    // Fault guarded: a game's length in the history was the wall clock's, so moving it changed the length.
    // The game ends when its clock stops, however long the name takes.
    void historyTimesTheGame()
    {
        QFETCH(bool, byClock);
        QFETCH(int, lasted);
        WindowFixture f;
        f.click("btnGenerate");
        // This also stops the steady clock from following real time, so the length can be compared
        // to the exact millisecond.
        f.passTime(lasted);
        WhenModal([&](QWidget* prompt) {
            // A minute spent at the prompt must not lengthen the game: the Stop row still expects
            // 9000 ms, not 69000.
            f.passTime(60000);
            WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
            qobject_cast<QDialog*>(prompt)->accept();
        });
        // Emits the timer's signal directly. The 300000 ms already passed are the whole five
        // minutes, so this single tick has to end the game.
        if (byClock)
            QVERIFY(QMetaObject::invokeMethod(clock(f), "timeout"));
        else
            f.click("Button4");
        QTRY_VERIFY(f.window->findChildren<QDialog*>().isEmpty());
        const std::vector<history::GameRecord> games = f.history->Games();
        QCOMPARE(games.size(), std::size_t(1));
        QCOMPARE(games.front().started.msecsTo(games.front().ended), qint64(lasted));
    }

    void stopBeforeAnyGameRecordsZero()
    {
        WindowFixture f;
        // No game was started, yet Stop still has to go through the prompt and the table and write
        // a row with no points and no word.
        f.stopAndRecord(QStringLiteral("Ann"));
        QCOMPARE(rowsIn(f.store->activePath()), (QList<HighscoreRow>{{"0", "Ann", ""}}));
        // And again after the game has ended: the same row once more.
        f.stopAndRecord(QStringLiteral("Ann"));
        QCOMPARE(rowsIn(f.store->activePath()).size(), 2);
    }

    void namePrompt()
    {
        WindowFixture f;
        f.child<QLineEdit>("txtName")->setText(QStringLiteral("Previous"));
        QString title, label, initial;
        int maxLength = 0;
        // The values are copied out and compared after the click. A failing QCOMPARE in here would
        // return from the lambda only and leave the prompt open, so the click would never come
        // back.
        WhenModal([&](QWidget* prompt) {
            auto* input = qobject_cast<QInputDialog*>(prompt);
            title = input->windowTitle();
            label = input->labelText();
            initial = input->textValue();
            maxLength = input->findChild<QLineEdit*>()->maxLength();
            WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
            input->reject();
        });
        f.click("Button4");
        QCOMPARE(title, QStringLiteral("Tarnwick"));
        QCOMPARE(label, QStringLiteral("Enter Name"));
        QCOMPARE(initial, QStringLiteral("Previous"));
        QCOMPARE(maxLength, 255);
        // Cancel records the previous name.
        QCOMPARE(rowsIn(f.store->activePath()).value(0).name, QStringLiteral("Previous"));
        QCOMPARE(f.child<QLineEdit>("txtName")->text(), QStringLiteral("Previous"));
    }

    void cancelAfterEditingKeepsTheOldName_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Escape key") << "escape";
        QTest::newRow("prompt closed") << "close";
    }

    // Fault guarded: a cancelled prompt handing back the text typed into it.
    void cancelAfterEditingKeepsTheOldName()
    {
        QFETCH(QString, how);
        WindowFixture f;
        f.child<QLineEdit>("txtName")->setText(QStringLiteral("Previous"));
        QString typed;
        bool stillOpen = false;
        WhenModal([&](QWidget* prompt) {
            auto* input = qobject_cast<QInputDialog*>(prompt);
            auto* edit = input->findChild<QLineEdit*>();
            // The typed keys would be ignored if they came too soon after the prompt opened.
            WaitUntilKeysCount();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("Other"));
            typed = input->textValue();
            // Armed only now, after the wait above: that wait runs the event loop, and a poll
            // already going would have found this same prompt and accepted it.
            WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
            if (how == u"button")
                QTest::mouseClick(input->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
            else if (how == u"escape")
                QTest::keyClick(edit, Qt::Key_Escape);
            else
                input->close();
            // If the chosen way did not close the prompt, it is closed here so that the click on
            // Button4 can return and the test can report the failure.
            stillOpen = input->isVisible();
            if (stillOpen)
                input->reject();
        });
        f.click("Button4");
        QVERIFY(!stillOpen);
        // Shows that the typing reached the field; without it, the old name would survive for the
        // wrong reason.
        QCOMPARE(typed, QStringLiteral("Other"));
        QCOMPARE(rowsIn(f.store->activePath()).value(0).name, QStringLiteral("Previous"));
        QCOMPARE(f.child<QLineEdit>("txtName")->text(), QStringLiteral("Previous"));
    }

    void emptyNameIsRecordedAsEmpty()
    {
        WindowFixture f;
        // An earlier name is put in place first, so that falling back to it would show up in the
        // recorded row.
        f.child<QLineEdit>("txtName")->setText(QStringLiteral("Previous"));
        f.stopAndRecord(QString(""));
        QCOMPARE(rowsIn(f.store->activePath()).value(0).name, QString());
    }

    void dialogsHoldTheClock_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("running");
        QTest::newRow("Scores during a game") << "Button3" << true;
        QTest::newRow("About during a game") << "Button2" << true;
        QTest::newRow("Scores with no game") << "Button3" << false;
        QTest::newRow("About with no game") << "Button2" << false;
    }

    void dialogsHoldTheClock()
    {
        QFETCH(QString, button);
        QFETCH(bool, running);
        WindowFixture f;
        if (running)
            f.click("btnGenerate");
        bool activeWhileOpen = true;
        WhenModal([&](QWidget* dialog) {
            // Sampled while the dialog is open, since the clock may run again as soon as it
            // closes.
            activeWhileOpen = clock(f)->isActive();
            // Long enough for a tick to have come, were the clock running.
            QTimer::singleShot(1300, dialog, [dialog] { qobject_cast<QDialog*>(dialog)->accept(); });
        });
        // The temporary byte array lives until the end of the whole statement, so the pointer
        // stays good for the entire call, dialog included.
        f.click(button.toLatin1().constData());
        QVERIFY(!activeWhileOpen);
        // Closing the dialog must restore the earlier state: a running clock goes on, and a clock
        // that was idle is not started.
        QCOMPARE(clock(f)->isActive(), running);
        QCOMPARE(f.text("lblTimer"), QStringLiteral("5:00 Minutes Remaining"));  // no second was lost
        QVERIFY(f.window->findChildren<QDialog*>().isEmpty());
        if (running)
            QTRY_COMPARE_WITH_TIMEOUT(f.text("lblTimer"), QStringLiteral("4:59"), 15000);
    }

    void scoresOnlyShowsTheTable()
    {
        WindowFixture f;
        f.stopAndRecord(QStringLiteral("Ann"));
        // The raw bytes are compared, so even a rewrite that kept the same rows in another form
        // would be noticed.
        const QByteArray before = ReadFile(f.store->activePath());
        QString scoreLabel;
        WhenModal([&](QWidget* dialog) {
            scoreLabel = dialog->findChild<QLabel*>("lblScore")->text();
            qobject_cast<QDialog*>(dialog)->accept();
        });
        f.click("Button3");
        QCOMPARE(scoreLabel, QStringLiteral("Score:"));
        QCOMPARE(ReadFile(f.store->activePath()), before);
    }

    void aboutOpensOnTheFirstTab()
    {
        WindowFixture f;
        // The second round is the real check: the first one left the dialog on tab 2, and it must
        // open on tab 0 again. Starting from -1 makes a dialog that never opened fail.
        for (int round = 0; round < 2; ++round) {
            int tab = -1;
            WhenModal([&](QWidget* dialog) {
                auto* tabs = dialog->findChild<QTabWidget*>("PageControl1");
                tab = tabs->currentIndex();
                tabs->setCurrentIndex(2);  // left on another tab
                qobject_cast<QDialog*>(dialog)->accept();
            });
            f.click("Button2");
            QCOMPARE(tab, 0);
        }
    }

    // The name a player gave is offered again by the next run's prompt.
    void nameCarriesToTheNextRun()
    {
        // Declared outside both fixtures, so the folder outlives the first run and is still there
        // for the second.
        QTemporaryDir settings;
        {
            WindowFixture f;
            // Has to follow the fixture's construction, which points QSettings at the fixture's
            // own folder.
            UseSettingsIn(settings.path());
            f.stopAndRecord(QStringLiteral("Ann"));
            f.window->close();
        }
        WindowFixture next;
        UseSettingsIn(settings.path());
        // The window the fixture made was built before the settings were redirected, so it is
        // replaced by one built afterwards. This one is not given the fixture's steady clock, so
        // passTime and tick would not move its time.
        next.window = std::make_unique<TfrmTarnwick>(
            TfrmTarnwick::Services{QStringLiteral(":/WORDLIST"), &next.cues, next.store.get()});
        next.window->show();
        QString initial;
        WhenModal([&](QWidget* prompt) {
            initial = qobject_cast<QInputDialog*>(prompt)->textValue();
            WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
            qobject_cast<QDialog*>(prompt)->reject();
        });
        QTest::mouseClick(next.window->findChild<QPushButton*>("Button4"), Qt::LeftButton);
        QCOMPARE(initial, QStringLiteral("Ann"));
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this .cpp and not in a header.
QTEST_MAIN(TestWholeGame)
#include "test_wholegame.moc"
