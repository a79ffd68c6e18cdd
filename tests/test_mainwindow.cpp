/*
 * Drives the main window as a player would and reads back what it shows. Each test builds a window
 * of its own, so no game, score or running timer carries over from one to the next. The usual path
 * is Generate to fill and enable the grid, clicks on cells to build the word in txtWord, then
 * Button1, Return or a double-click to submit it; the outcome is read from the labels, the list
 * and the recorded cues. Picks come after Generate, since the grid starts disabled. Tests of the
 * status line change the interval of tmrStat itself, so they need not wait out its real delay.
 */
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

// Expected letters are read from the grid with f.letter or found with findWordPath, not written
// into the tests, so a test here must not count on a particular letter in a cell.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name, once, before the first test function and its data rows.
    void initTestCase() { SetUpWindowTests(); }

    // Closes from the window system at moments after a game's table closed (and after a cue), as a
    // player's click on the title bar's close button sends them: each one closes the window.
    // Fault guarded: closes 0.2-2 s after the table closed were ignored, a second one obeyed.
    void closeAfterTheTable_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("cueOnly");  // a pick's cue, no table
        // Six delays, each with and without a table, make twelve rows. Each row runs the test body
        // afresh with a new window, so the delays do not add up.
        for (const int delay : {0, 50, 200, 500, 1000, 2000}) {
            QTest::addRow("%d ms after the table", delay) << delay << false;
            QTest::addRow("%d ms after a cue", delay) << delay << true;
        }
    }
    void closeAfterTheTable()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, cueOnly);
        WindowFixture f;
        f.click("btnGenerate");
        // The sound is switched on explicitly and the cue list checked, because a row that played
        // no cue would show nothing about closing after one.
        if (cueOnly) {
            f.child<QCheckBox>("chkSound")->setChecked(true);
            f.clickCell({0, 0});  // a pick's click
            QVERIFY(!f.cues.played.isEmpty());
        } else {
            f.stopAndRecord(QStringLiteral("Bo"));
            // Waits in the event loop until the table has really gone, so that delayMs is counted
            // from its closing and not from some moment before it.
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        // qWait keeps events and timers running, so work left over from the table or the cue
        // happens during the delay as it would in play.
        QTest::qWait(delayMs);
        QVERIFY(!QGuiApplication::modalWindow());  // nothing left that would block the close unseen
        // Sent to the native window handle rather than by calling close() on the widget, so it
        // takes the window system's route. An event starts out accepted, so isAccepted() alone
        // would also hold if nobody handled it; the visibility check shows that the window did
        // close.
        QCloseEvent close;
        QCoreApplication::sendEvent(f.window->windowHandle(), &close);
        QVERIFY(close.isAccepted());
        QVERIFY(!f.window->isVisible());
    }

    // One row for each control: object name, rectangle in its parent, text, and font family, pixel
    // size and weight. An ampersand in a text marks the shortcut letter and belongs to the
    // expected string.
    void designControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::newRow("lblTimer") << "lblTimer" << QRect(412, 0, 164, 16) << "5:00 Minutes Remaining"
                                  << "MS Sans Serif" << 13 << true;
        QTest::newRow("txtWord") << "txtWord" << QRect(0, 16, 497, 27) << "" << "Century Gothic" << 16 << true;
        QTest::newRow("Button1") << "Button1" << QRect(500, 16, 75, 25) << "&Submit" << "Century Gothic" << 16
                                 << true;
        QTest::newRow("sgLetterGrid") << "sgLetterGrid" << QRect(6, 48, 338, 338) << "" << "Century" << 21 << true;
        QTest::newRow("ListBox1") << "ListBox1" << QRect(348, 48, 229, 221) << "" << "Century" << 16 << false;
        QTest::newRow("lblLongestWord") << "lblLongestWord" << QRect(351, 272, 222, 33) << "Longest Word"
                                        << "MS Sans Serif" << 13 << true;
        QTest::newRow("lblStatus") << "lblStatus" << QRect(351, 303, 222, 35) << "Click Generate To Start A Game!"
                                   << "MS Sans Serif" << 13 << true;
        QTest::newRow("chkSound") << "chkSound" << QRect(348, 344, 145, 17) << "Play Sound" << "Century Gothic"
                                  << 16 << true;
        QTest::newRow("chkTimed") << "chkTimed" << QRect(348, 364, 97, 17) << "Timed" << "Century Gothic" << 16
                                  << true;
        // The bottom buttons are 75 wide and start 76 apart, at 1, 77, 153 and 229. Button4 breaks
        // the step: it starts at 304 = 229 + 75, right against Button2. Their lower edge, 388 + 25
        // = 413, is the window's height in designState.
        QTest::newRow("btnGenerate") << "btnGenerate" << QRect(1, 388, 75, 25) << "&Generate" << "Century Gothic"
                                     << 16 << true;
        QTest::newRow("btnShuffle") << "btnShuffle" << QRect(77, 388, 75, 25) << "S&huffle" << "Century Gothic"
                                    << 16 << true;
        QTest::newRow("Button3") << "Button3" << QRect(153, 388, 75, 25) << "Scor&es" << "Century Gothic" << 16
                                 << true;
        QTest::newRow("Button2") << "Button2" << QRect(229, 388, 75, 25) << "&About" << "Century Gothic" << 16
                                 << true;
        QTest::newRow("Button4") << "Button4" << QRect(304, 388, 75, 25) << "Stop" << "Century Gothic" << 16
                                 << true;
    }

    void designControls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        WindowFixture f(false);
        auto* widget = f.window->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->geometry(), geometry);
        // The fixture's marker for a control it gives no text for is cut out, so such a control
        // compares as empty, which is what the rows for the grid and the list expect.
        QCOMPARE(f.text(name.toLatin1().constData()).remove(QStringLiteral("<no control ") + name + u'>'), text);
        // family() gives the name the font was asked for, not the one the system found, so this
        // holds on machines without these fonts. pixelSize() would be -1 for a font set in points,
        // so the size has to be set in pixels.
        QCOMPARE(widget->font().family(), family);
        QCOMPARE(widget->font().pixelSize(), pixels);
        QCOMPARE(widget->font().bold(), bold);
    }

    void designState()
    {
        WindowFixture f;
        QCOMPARE(f.window->size(), QSize(577, 413));
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
        QVERIFY(!(f.window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(f.text("lblScore"), QStringLiteral("Score: 0"));
        QVERIFY(f.child<QLineEdit>("txtWord")->isReadOnly());
        QVERIFY(!f.grid()->isEnabled());
        QVERIFY(!f.child<QLineEdit>("txtName")->isVisible());
        QCOMPARE(f.child<QLineEdit>("txtName")->focusPolicy(), Qt::NoFocus);
        QVERIFY(f.child<QCheckBox>("chkSound")->isChecked());
        QVERIFY(f.child<QCheckBox>("chkTimed")->isChecked());
        QVERIFY(!f.child<QTimer>("tmrCountDown")->isActive());
        QCOMPARE(f.child<QTimer>("tmrCountDown")->interval(), 1000);
        QCOMPARE(f.child<QTimer>("tmrStat")->interval(), 2500);
        QCOMPARE(QApplication::focusWidget(), f.child<QWidget>("txtWord"));
        // Looked up as a plain QObject: only its presence under that name is checked.
        QVERIFY(f.child<QObject>("sysStor"));
    }

    // Tab order as designed: edit, Submit, grid, list, the buttons, the check boxes, Stop.
    void tabOrder()
    {
        WindowFixture f;
        // Starts with the control after txtWord and ends with txtWord itself, so the walk goes
        // once round the ring. An extra tab stop anywhere would shift the names and fail.
        const QStringList expected = {"Button1",  "sgLetterGrid", "ListBox1", "btnGenerate", "btnShuffle", "Button3",
                                      "Button2",  "chkSound",     "chkTimed", "Button4",     "txtWord"};
        f.grid()->setEnabled(true);  // a disabled grid is skipped
        QWidget* w = f.child<QWidget>("txtWord");
        for (const QString& name : expected) {
            w = w->nextInFocusChain();
            // The focus chain also holds widgets that Tab never reaches, such as labels and hidden
            // controls, so those are stepped over before the name is compared.
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
                w = w->nextInFocusChain();
            QCOMPARE(w->objectName(), name);
        }
    }

    void captionCountsTheEmbeddedList()
    {
        WindowFixture f(false);
        // The count is part of the expected title: a change to the embedded word list needs a new
        // number here.
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Tarnwick (111592 words in dictionary)."));
    }

    void missingWordList()
    {
        QString message;
        // Set up before the window is built, because the message box opens during construction and
        // would otherwise wait for an answer with nothing to close it.
        WhenModal([&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            box->close();
        });
        QTemporaryDir dir;
        RecordingCues cues;
        // Both table paths lie in the temporary folder, so a real table is not touched. The cues
        // and the store are declared before the window that holds pointers to them, and so outlive
        // it.
        HighscoreStore store(dir.filePath("t.high"), dir.filePath("u.high"));
        TfrmTarnwick window({QStringLiteral(":/NO_SUCH_LIST"), &cues, &store});
        QVERIFY(message.contains(QStringLiteral("could not be read")));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarnwick"));
        window.show();
        // Every word is then unknown, even one the grid spells.
        QTest::mouseClick(window.findChild<QPushButton*>("btnGenerate"), Qt::LeftButton);
        auto* grid = window.findChild<TLetterGrid*>("sgLetterGrid");
        // Three neighbours in the top row: long enough to pass the three-letter minimum, so the
        // refusal comes from the word lookup and not from the length.
        for (QPoint cell : {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0)})
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(cell.x(), cell.y()).center());
        QTest::mouseClick(window.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QCOMPARE(window.findChild<QLabel*>("lblStatus")->text(), QStringLiteral("Word not found!"));
    }

    void generateFillsTheGrid()
    {
        WindowFixture f;
        f.click("btnGenerate");
        QVERIFY(f.grid()->isEnabled());
        QVERIFY(f.child<QTimer>("tmrCountDown")->isActive());
        // Covers all 121 cells; each must hold exactly one capital letter from A to Z.
        for (int c = 0; c < 11; ++c) {
            for (int r = 0; r < 11; ++r) {
                const QString l = f.letter({c, r});
                QVERIFY(l.size() == 1 && l[0] >= u'A' && l[0] <= u'Z');
            }
        }
        // Generate leaves the status line and the clock text as they were.
        QCOMPARE(f.text("lblStatus"), QStringLiteral("Click Generate To Start A Game!"));
        QCOMPARE(f.text("lblTimer"), QStringLiteral("5:00 Minutes Remaining"));
    }

    void generateStartsAfresh()
    {
        WindowFixture f;
        f.click("btnGenerate");
        const QList<QPoint> path = f.findWordPath();
        // Without a path no cell would be picked, and the submission would be refused as too
        // short; the test stops here with the real reason instead.
        QVERIFY(!path.isEmpty());
        for (QPoint cell : path)
            f.clickCell(cell);
        f.click("Button1");
        QVERIFY(f.text("lblScore") != QStringLiteral("Score: 0"));
        QCOMPARE(f.child<QListWidget>("ListBox1")->count(), 1);
        const QString longest = f.text("lblLongestWord");

        // Pressed in the middle of a game, with no Stop before it: Generate itself has to reset
        // the score and the list.
        f.click("btnGenerate");
        QCOMPARE(f.text("lblScore"), QStringLiteral("Score: 0"));
        QCOMPARE(f.child<QListWidget>("ListBox1")->count(), 0);
        QCOMPARE(f.text("lblLongestWord"), longest);  // the label waits for the next longest word
        // and the next word of any length becomes the longest.
        const QList<QPoint> next = f.findWordPath();
        for (QPoint cell : next)
            f.clickCell(cell);
        f.click("Button1");
        QCOMPARE(f.text("lblLongestWord"), QStringLiteral("Longest Word: ") + f.child<QListWidget>("ListBox1")->item(0)->text());
    }

    void shuffleKeepsLettersAndWord()
    {
        WindowFixture f;
        f.click("btnShuffle");  // before any game: nothing to shuffle
        QCOMPARE(f.letter({0, 0}), QString());
        f.click("btnGenerate");
        QString before;
        // Walks the grid column by column: i / 11 is the column and i % 11 the row, so i = 13
        // reads column 1, row 2.
        for (int i = 0; i < 121; ++i)
            before += f.letter({i / 11, i % 11});
        f.clickCell({5, 5});
        const QString word = f.text("txtWord");
        f.click("btnShuffle");
        QString after;
        for (int i = 0; i < 121; ++i)
            after += f.letter({i / 11, i % 11});
        // Has to come before the sorting, which reorders both strings in place. Once sorted, equal
        // strings mean the same letters, each as often as before.
        QVERIFY(after != before);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        QCOMPARE(after, before);
        QCOMPARE(f.text("txtWord"), word);
        // The next pick still has to touch (5, 5).
        f.clickCell({7, 5});
        // Column 7 is two away from column 5, so the pick is refused, while (6, 6) touches (5, 5)
        // at a corner and is taken. The word keeps the letter picked before the shuffle, whatever
        // (5, 5) holds now.
        QCOMPARE(f.text("txtWord"), word);
        f.clickCell({6, 6});
        QCOMPARE(f.text("txtWord"), word + f.letter({6, 6}));
    }

    void picking()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.clickCell({3, 3});
        const QString first = f.letter({3, 3});
        QCOMPARE(f.text("txtWord"), first);
        QCOMPARE(f.cues.played, QList<Cue>{Cue::Click});
        f.clickCell({5, 3});  // two columns away
        QCOMPARE(f.text("txtWord"), first);
        QCOMPARE(f.grid()->currentColumn(), 5);  // a refused click still moves the current cell
        f.clickCell({3, 3});  // the last pick again: not taken
        QCOMPARE(f.text("txtWord"), first);
        f.clickCell({4, 4});
        // Only the last pick itself is barred; a cell used earlier in the word may be used again
        // if it touches the last one.
        f.clickCell({3, 3});  // back to an earlier cell
        QCOMPARE(f.text("txtWord"), first + f.letter({4, 4}) + first);
        // Five clicks, three cues: the refused clicks on (5, 3) and on (3, 3) a second time made
        // no sound.
        QCOMPARE(f.cues.played.size(), 3);

        // Arrow keys start from the grid's current cell and are judged by the same rule.
        f.cues.played.clear();
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Right);  // to (4, 3), beside (3, 3)
        QCOMPARE(f.text("txtWord"), first + f.letter({4, 4}) + first + f.letter({4, 3}));
        QTest::keyClick(f.grid(), Qt::Key_Right);  // (5, 3), beside (4, 3)
        QTest::keyClick(f.grid(), Qt::Key_Up);     // (5, 2)
        // Three letters from the clicks and three from the arrow keys. The cues were cleared in
        // between, so the count below covers the keys alone.
        QCOMPARE(f.text("txtWord").size(), 6);
        QCOMPARE(f.cues.played.size(), 3);
    }

    void arrowKeyFromARefusedClick()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.clickCell({0, 0});
        f.clickCell({5, 5});  // refused, but now current
        f.grid()->setFocus();
        // The key moves the current cell from (5, 5) to (4, 5), but the pick is judged against the
        // last accepted one, (0, 0). Judged against the current cell, it would have been taken.
        QTest::keyClick(f.grid(), Qt::Key_Left);  // (4, 5): far from (0, 0)
        QCOMPARE(f.text("txtWord"), f.letter({0, 0}));
        QCOMPARE(f.grid()->currentColumn(), 4);
        QCOMPARE(f.grid()->currentRow(), 5);
    }

    void silentWhenSoundIsOff()
    {
        WindowFixture f;
        f.child<QCheckBox>("chkSound")->setChecked(false);
        f.click("btnGenerate");
        f.clickCell({1, 1});
        f.click("Button1");
        QCOMPARE(f.text("txtWord"), QString());
        // The pick is what could have sounded here, as a one-letter submission plays no cue even
        // with the sound on.
        QVERIFY(f.cues.played.isEmpty());
    }

    // A player's word: clicks build it, a double-click on the last cell submits it.
    void doubleClickSubmits()
    {
        WindowFixture f;
        f.click("btnGenerate");
        const QList<QPoint> path = f.findWordPath();
        QVERIFY(!path.isEmpty());
        QString word;
        for (QPoint cell : path) {
            f.clickCell(cell);
            word += f.letter(cell);
        }
        // A real double-click is a click and then the double-click event, which QTest sends alone.
        QTest::mouseDClick(f.grid(), Qt::LeftButton, {}, f.grid()->cellRect(path.last().x(), path.last().y()).center());
        auto* list = f.child<QListWidget>("ListBox1");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), word);
        QCOMPARE(f.text("lblScore"), QStringLiteral("Score: 30"));
        QCOMPARE(f.text("lblLongestWord"), QStringLiteral("Longest Word: ") + word);
        QCOMPARE(f.text("txtWord"), QString());
        // The cues tell the outcomes apart: Drip for an accepted word, Horn for a repeated one,
        // and none for a word that is too short.
        QCOMPARE(f.cues.played.last(), Cue::Drip);
        QCOMPARE(QApplication::focusWidget(), f.child<QWidget>("txtWord"));
        // The same word again is refused with the horn.
        for (QPoint cell : path)
            f.clickCell(cell);
        f.click("Button1");
        QCOMPARE(f.text("lblStatus"), QStringLiteral("You have already entered that word!"));
        QCOMPARE(f.cues.played.last(), Cue::Horn);
        // Still 30: the repeated word was not counted a second time.
        QCOMPARE(f.text("lblScore"), QStringLiteral("Score: 30"));
    }

    void enterSubmitsAndIsSwallowed()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.clickCell({2, 2});
        f.child<QWidget>("txtWord")->setFocus();
        QTest::keyClick(f.child<QWidget>("txtWord"), Qt::Key_Return);
        QCOMPARE(f.text("lblStatus"), QStringLiteral("Only words 3 letters or longer are accepted"));
        QCOMPARE(f.cues.played, QList<Cue>{Cue::Click});  // no cue for a short word
        QCOMPARE(f.text("txtWord"), QString());
        f.clickCell({2, 2});
        // The keypad's Enter has a key code of its own, apart from Return, so it is tried
        // separately. The word is emptied although it is refused.
        QTest::keyClick(f.child<QWidget>("txtWord"), Qt::Key_Enter);
        QCOMPARE(f.text("txtWord"), QString());
    }

    void submitBeforeAnyGame()
    {
        WindowFixture f;
        f.click("Button1");
        QCOMPARE(f.text("lblStatus"), QStringLiteral("Only words 3 letters or longer are accepted"));
        QCOMPARE(f.text("lblScore"), QStringLiteral("Score: 0"));
        // An empty word takes the same refusal as a short one, and the timer that clears the
        // message runs even without a game.
        QVERIFY(f.child<QTimer>("tmrStat")->isActive());
        QVERIFY(f.cues.played.isEmpty());
    }

    void acceptedWordLeavesTheStatus_data()
    {
        QTest::addColumn<bool>("refusedFirst");
        QTest::addColumn<QString>("status");
        QTest::newRow("after a refusal") << true << "Only words 3 letters or longer are accepted";
        QTest::newRow("first word of the game") << false << "Click Generate To Start A Game!";
    }

    // Fault guarded: an accepted word wiping the status line before the clearing is due.
    void acceptedWordLeavesTheStatus()
    {
        QFETCH(bool, refusedFirst);
        QFETCH(QString, status);
        WindowFixture f;
        auto* clearing = f.child<QTimer>("tmrStat");
        f.click("btnGenerate");
        const QList<QPoint> path = f.findWordPath();
        QVERIFY(!path.isEmpty());
        if (refusedFirst) {
            // Nothing has been picked, so this is refused as too short and starts the clearing.
            // Setting the interval of a running timer restarts it, here with 86,400,000 ms, a full
            // day.
            f.click("Button1");
            // Held off, so a slow machine cannot clear the line before it is read.
            clearing->setInterval(24 * 3600 * 1000);
        }
        for (QPoint cell : path)
            f.clickCell(cell);
        f.click("Button1");
        QCOMPARE(f.child<QListWidget>("ListBox1")->count(), 1);
        QCOMPARE(f.text("lblStatus"), status);
        // In the row without a refusal, the timer must be running by now too. The check also
        // guards the next step, since a new interval does not start a stopped timer.
        QVERIFY(clearing->isActive());
        // Zero makes the running timer fire on the next pass of the event loop, so the window's
        // own timeout handling clears the line.
        clearing->setInterval(0);  // due now
        QTRY_COMPARE_WITH_TIMEOUT(f.text("lblStatus"), QString(), 10000);
    }

    // Fault guarded: restarting the status timer on every submission clears it late.
    // Read from the timer itself, so a busy machine cannot make it pass or fail.
    void statusClearedAfterTheFirstOfQuickSubmissions()
    {
        WindowFixture f;
        auto* clearing = f.child<QTimer>("tmrStat");
        QCOMPARE(clearing->interval(), 2500);
        // Set before the first submission, so that the timer starts with the long interval.
        clearing->setInterval(60 * 1000);  // no clearing during the test, however slow it runs
        clearing->setTimerType(Qt::PreciseTimer);  // a coarse timer may move its end by 5 %
        f.click("Button1");
        QTest::qWait(300);
        f.click("Button1");
        QCOMPARE(f.text("lblStatus"), QStringLiteral("Only words 3 letters or longer are accepted"));
        // remainingTime() is -1 for a stopped timer, which would pass the comparison below, so the
        // timer has to be seen running first.
        QVERIFY(clearing->isActive());
        // After the 300 ms wait an undisturbed timer has at most 59,700 ms left, under the limit
        // of 59,750. A restarted one would be back near 60,000 and fail.
        QVERIFY2(clearing->remainingTime() <= 60 * 1000 - 250, "the second submission restarted the clearing");
        clearing->setInterval(0);  // due now
        QTRY_COMPARE_WITH_TIMEOUT(f.text("lblStatus"), QString(), 10000);
        // The timer stops after one clearing; a repeating one would still be active here.
        QVERIFY(!clearing->isActive());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
