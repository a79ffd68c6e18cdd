/*
 * Checks the dialog that lists the words a letter grid held once a game is over: its counts, its
 * rows, each word's path in words and as a drawing, and where it opens. Some tests build the
 * dialog from hand-made data, while others drive the main window through a WindowFixture. The
 * window tests depend on an order: play and stop a game, register a callback with WhenModal, then
 * press F3, which returns only after the callback has closed the dialog. The callback stores what
 * it saw in locals of the test, and the comparisons follow. Drawing tests compare two grabs of one
 * widget, with and without a walk.
 */
#include "gamerecord.h"
#include "gridpainter.h"
#include "gridpicture.h"
#include "gridtext.h"
#include "statisticsloader.h"
#include "testsupport.h"
#include "uGridWords.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QRegion>
#include <QSet>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace tarnwick;

// Qt Test runs the private slots in the order they are declared and calls a slot named with _data
// first to supply the rows of its partner. The helpers above "private slots" are therefore not run
// as tests. Each window test builds its own WindowFixture, so the tests share no state but the
// constant solvers.
class TestGridWords : public QObject {
    Q_OBJECT

    static QAction* action(const WindowFixture& f) { return f.child<QAction>("actGridWords"); }

    // CAT and TACO only on the first layout, DOG and GOD only on the second, HOUSE on both.
    static std::string FirstLayout()
    {
        // TACO reads along the top row and CAT backwards in it, from column 2 to column 0. D, O
        // and G in row 5 have a Q between them, so they spell nothing, and no D lies beside the O
        // of TACO, so COD is out too. That leaves three words worth 30 for CAT, 60 for TACO and
        // 100 for HOUSE, 190 points in all.
        return GridFromRows({"TACOQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                             "QQQQDQOQGQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "HOUSEQQQQQQ", "QQQQQQQQQQQ",
                             "QQQQQQQQQQQ"});
    }
    static std::string SecondLayout()
    {
        // The same twelve letters besides the Qs, moved: C, A, T and O now stand apart in the top
        // row, and DOG lies together in row 5, where it also reads backwards as GOD. HOUSE is in
        // another place than before, so a test can tell from its path which layout is shown.
        return GridFromRows({"CQAQTQQQQQO", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                             "QQQQDOGQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQHOUSE",
                             "QQQQQQQQQQQ"});
    }
    static const Solver& SmallSolver()
    {
        // Built at the first call and kept for the whole run. The dictionary is completed before
        // the solver, so at exit it is also destroyed after it.
        static const Dictionary dictionary = [] {
            Dictionary d;
            d.Load("cat\r\ncod\r\ndog\r\ngod\r\nhouse\r\ntaco\r\n");
            return d;
        }();
        static const Solver solver(dictionary);
        return solver;
    }
    // A fixed format makes the pixel values of two grabs comparable whatever format the platform's
    // pixmaps have; in RGB32 the alpha read back is the same for every pixel.
    static QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QTreeWidgetItem* Row(QTreeWidget* list, const QString& word)
    {
        // Column 0 holds the word. The result is null if the word is not listed, so a caller that
        // uses it at once relies on the word being there.
        const QList<QTreeWidgetItem*> rows = list->findItems(word, Qt::MatchExactly, 0);
        return rows.isEmpty() ? nullptr : rows.front();
    }

    // Checks the picture against @p plain, its grab with no walk: the letters stay as drawn, some
    // pixels change in every cell of the walk, and none outside those cells and the lines round them.
    static void CheckWalkDrawn(const QImage& plain, const QImage& shown, const QList<QPoint>& walk)
    {
        // The loops below read both images at the same coordinates, so the sizes must agree first.
        // A failing check returns from this helper only: the test is marked as failed, but its
        // caller runs on.
        QCOMPARE(shown.size(), plain.size());
        const LetterInk ink = LetterInkChanged(plain, shown);
        // Without enough letter pixels found in the grab, the check for no changed ones would pass
        // on an empty picture.
        QVERIFY(ink.pixels > 100);
        QCOMPARE(ink.changed, 0);
        QRegion own;
        for (const QPoint& cell : walk) {
            const QRect r = gridpaint::CellRect(cell.x(), cell.y());
            // The walk's line may run over the lines between cells, so each cell is widened on all
            // four sides by the width of one line. Two neighbouring cells then cover the line
            // between them, and a cell visited twice adds nothing new to the region.
            own += r.adjusted(-gridpaint::kLinePixels, -gridpaint::kLinePixels, gridpaint::kLinePixels,
                              gridpaint::kLinePixels);
            // Counted for each cell by itself, on the cell without its lines, so that a walk drawn
            // over only some of its cells fails and names the cell.
            int changed = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x)
                    changed += shown.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
            }
            QVERIFY2(changed > 0, qPrintable(QStringLiteral("cell %1, %2 of the walk unchanged").arg(cell.x()).arg(cell.y())));
        }
        // Counts the pixels that differ and lie outside the widened cells. With an empty walk the
        // region is empty, and any difference at all would count.
        int outside = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                outside += shown.pixel(x, y) != plain.pixel(x, y) && !own.contains(QPoint(x, y)) ? 1 : 0;
        }
        QCOMPARE(outside, 0);
    }

private slots:
    // Qt Test calls this slot once, before the first test.
    void initTestCase() { SetUpWindowTests(); }

    // Fault guarded: the summary counted only the words of the layout left after the last Shuffle,
    // so N and P fell short of the words accepted and the score shown.
    void summaryCountsTheWholeGame()
    {
        // CAT and TACO only on the first layout, DOG and GOD only on the second, HOUSE on both.
        const std::string first = GridFromRows({"TACOQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                                "QQQQQQQQQQQ", "QQQQDQOQGQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                                "HOUSEQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ"});
        const std::string second = GridFromRows({"CQAQTQQQQQO", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                                 "QQQQQQQQQQQ", "QQQQDOGQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                                 "QQQQQQQQQQQ", "QQQQQQHOUSE", "QQQQQQQQQQQ"});
        Dictionary d;
        // COD is in the list, so it can be accepted as a word although neither layout holds it.
        d.Load("cat\r\ncod\r\ndog\r\ngod\r\nhouse\r\ntaco\r\n");
        const Solver solver(d);
        Game game;
        game.Start(first);
        game.Submit("CAT", d);
        game.Rearrange(second);
        game.Submit("DOG", d);
        game.Submit("COD", d);  // built across the Shuffle: on neither layout
        // Three accepted words of three letters at 30 points each.
        QCOMPARE(game.Score(), 90);
        // The six words are the union over the game: CAT, TACO and HOUSE from the first layout,
        // DOG and GOD from the second, and COD because it was accepted. Their points are 30 + 60 +
        // 100 + 30 + 30 + 30 = 280. Counting the last layout alone would give DOG, GOD and HOUSE.
        QCOMPARE(TfrmGridWords::Summary(solver.SolveGame(game)), QStringLiteral("Found 3 of 6 words, 90 of 280 points."));
        // Starting anew must drop both the words accepted and the second layout, which leaves the
        // three words and 190 points of the first.
        game.Start(first);
        QCOMPARE(TfrmGridWords::Summary(solver.SolveGame(game)), QStringLiteral("Found 0 of 3 words, 0 of 190 points."));
    }

    void listsEveryWordWithTheFoundOnesMarked()
    {
        GridWords words;
        // The totals are set by hand to agree with the rows: 100 + 3 * 30 = 190 points, with CAT
        // and DOG found for 60. DOG has an empty path, which is how a word that is not on the
        // present letters is given to the dialog.
        words.words = {{"HOUSE", 100, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false},
                       {"ACT", 30, {{1, 1}, {0, 1}, {0, 2}}, false},
                       {"CAT", 30, {{0, 1}, {1, 1}, {2, 1}}, true},
                       {"DOG", 30, {}, true}};
        words.maxScore = 190;
        words.foundCount = 2;
        words.foundPoints = 60;
        TfrmGridWords dialog(words, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Words on This Grid"));
        auto* list = dialog.findChild<QTreeWidget*>("lvWords");
        QCOMPARE(list->topLevelItemCount(), 4);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("HOUSE"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("100"));
        QCOMPARE(list->topLevelItem(0)->text(2), QString());
        // The last column follows from the path: "now" for a word that has one, "earlier" for DOG
        // with none. Whether the word was found does not matter, as HOUSE was not.
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("now"));
        QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("\u2713"));
        QCOMPARE(list->topLevelItem(3)->text(2), QStringLiteral("\u2713"));
        QCOMPARE(list->topLevelItem(3)->text(3), QStringLiteral("earlier"));
        QCOMPARE(dialog.findChild<QLabel*>("lblSummary")->text(), QStringLiteral("Found 2 of 4 words, 60 of 190 points."));
        auto* lengths = dialog.findChild<QTreeWidget*>("lvLengths");
        // One row for each length that occurs. The row for length 3 counts two found, CAT and DOG,
        // of three words; HOUSE alone makes the row for length 5.
        QCOMPARE(lengths->topLevelItemCount(), 2);
        QCOMPARE(lengths->topLevelItem(0)->text(0), QStringLiteral("3"));
        QCOMPARE(lengths->topLevelItem(0)->text(1), QStringLiteral("2"));
        QCOMPARE(lengths->topLevelItem(0)->text(2), QStringLiteral("3"));

        QList<QPoint> shown;
        // Stands in for the main grid, which draws the path this signal carries. The lambda
        // overwrites the list each time, so it holds the last path sent.
        connect(&dialog, &TfrmGridWords::pathShown, this, [&shown](const QList<QPoint>& p) { shown = p; });
        list->setCurrentItem(list->topLevelItem(1));
        QCOMPARE(shown, (QList<QPoint>{{1, 1}, {0, 1}, {0, 2}}));
        // A word of an earlier layout has no walk on this one to show.
        list->setCurrentItem(list->topLevelItem(3));
        QVERIFY(shown.isEmpty());
        // A word with a path comes first again, so that the empty list after clearSelection()
        // below can only come from a new signal and not from the DOG row before it.
        list->setCurrentItem(list->topLevelItem(2));
        QCOMPARE(shown.size(), 3);
        list->clearSelection();
        QVERIFY(shown.isEmpty());
    }

    // Each word's path in words: under the list, as its tooltip, and as what a screen reader is told of it.
    void pathToldInWords()
    {
        GridWords words;
        // Points are column, then row, both from 0, while the text counts from 1: E at {4, 6} is
        // told as column 5, row 7. EYE ends on the cell it began on, which shows how a revisited
        // cell is told, and DOG has no path to tell.
        words.words = {{"HOUSE", 100, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false},
                       {"ACT", 30, {{1, 1}, {0, 1}, {0, 2}}, false},
                       {"EYE", 30, {{4, 6}, {5, 7}, {4, 6}}, true},
                       {"DOG", 30, {}, true}};
        TfrmGridWords dialog(words, nullptr);
        auto* list = dialog.findChild<QTreeWidget*>("lvWords");
        auto* below = dialog.findChild<QLabel*>("lblPath");
        QVERIFY(below);
        const QStringList told{QStringLiteral("H column 1, row 1, then O right, then U right, then S right, then E right"),
                               QStringLiteral("A column 2, row 2, then C left, then T down"),
                               QStringLiteral("E column 5, row 7, then Y down right, then E up left, back to letter 1"),
                               QStringLiteral("Not on the letters as they lie now: no path to show")};
        // The text is set on every column, so the tooltip appears wherever the mouse is on the
        // row, and a screen reader gets it from whichever cell it reads.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            for (int column = 0; column < list->columnCount(); ++column) {
                QCOMPARE(item->toolTip(column), told[i]);
                QCOMPARE(item->data(column, Qt::AccessibleDescriptionRole).toString(), told[i]);
            }
        }
        QCOMPARE(below->text(), QString());  // nothing chosen yet
        list->setCurrentItem(list->topLevelItem(2));
        QCOMPARE(below->text(), QStringLiteral("EYE: ") + told[2]);
        list->setCurrentItem(list->topLevelItem(3));
        QCOMPARE(below->text(), QStringLiteral("DOG: ") + told[3]);
        list->clearSelection();
        QCOMPARE(below->text(), QString());

        // What assistive technology reads of the row's cells, the one current first.
        list->setCurrentItem(list->topLevelItem(1));
        // Goes through the accessibility interface as well as the item data, since that interface
        // is what a screen reader asks. Row 1 is ACT, with no header row counted.
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(list);
        QVERIFY(tree && tree->tableInterface());
        for (int column = 0; column < list->columnCount(); ++column) {
            QAccessibleInterface* cell = tree->tableInterface()->cellAt(1, column);
            QVERIFY(cell);
            QCOMPARE(cell->text(QAccessible::Description), told[1]);
        }
        // The focus child is the cell of the current row a reader announces: its name has to be
        // the word itself and its description the path.
        QAccessibleInterface* current = tree->focusChild();
        QVERIFY(current);
        QCOMPARE(current->text(QAccessible::Name), QStringLiteral("ACT"));
        QCOMPARE(current->text(QAccessible::Description), told[1]);
    }

    // Fault guarded: F3 opened with the focus on the lengths table, so Down moved through the
    // lengths and no path showed until Tab reached the word list.
    void reviewOpensOnTheWordList()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.stopAndRecord(QStringLiteral("Ann"));

        QString focused;
        QStringList selectedAtOpen;
        QString firstWord;
        QString pathAtOpen;
        QString belowAtOpen;
        QString toldAtOpen;
        QString firstTold;
        QString pathAfterDown;
        QString belowAfterDown;
        QString secondWord;
        QString toldAfterDown;
        QString secondTold;
        // Reads the letters under the path now set on the main grid, in the order of the walk. A
        // right path spells the chosen word, and no path gives an empty string.
        const auto spelled = [&f] {
            QString s;
            for (QPoint cell : f.grid()->path())
                s += f.letter(cell);
            return s;
        };
        // Registered before the key press below, because F3 does not return until the dialog is
        // closed. Capturing the locals by reference works for the same reason: they are still
        // there when the callback runs.
        WhenModal([&](QWidget* dialog) {
            focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            auto* list = dialog->findChild<QTreeWidget*>("lvWords");
            firstWord = list->topLevelItem(0)->text(0);
            QTRY_VERIFY(list->currentItem());  // chosen once the list has the focus
            for (QTreeWidgetItem* item : list->selectedItems())
                selectedAtOpen << item->text(0);
            pathAtOpen = spelled();
            belowAtOpen = dialog->findChild<QLabel*>("lblPath")->text();
            // Name and description are joined with a bar, so one comparison after the dialog has
            // closed covers both. Without a focus child the string stays empty and that comparison
            // fails.
            QAccessibleInterface* atOpen = QAccessible::queryAccessibleInterface(list)->focusChild();
            toldAtOpen = atOpen ? atOpen->text(QAccessible::Name) + u'|' + atOpen->text(QAccessible::Description)
                                : QString();
            firstTold = list->topLevelItem(0)->toolTip(0);
            // The key goes to the list itself, and one press has to move the path on the grid, the
            // text below and the description read out on to the second row together.
            QTest::keyClick(list, Qt::Key_Down);
            secondWord = list->topLevelItem(1)->text(0);
            secondTold = list->topLevelItem(1)->toolTip(0);
            pathAfterDown = spelled();
            belowAfterDown = dialog->findChild<QLabel*>("lblPath")->text();
            QAccessibleInterface* current = QAccessible::queryAccessibleInterface(list)->focusChild();
            toldAfterDown = current ? current->text(QAccessible::Description) : QString();
            qobject_cast<QDialog*>(dialog)->reject();
        });
        // The shortcut needs an active window, so the test waits for that before it sends the key.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_F3);
        QCOMPARE(focused, QStringLiteral("lvWords"));
        QVERIFY(!firstWord.isEmpty());
        // Exactly one row is selected at the start, the first, with no key pressed before.
        QCOMPARE(selectedAtOpen, QStringList{firstWord});
        QCOMPARE(pathAtOpen, firstWord);
        QCOMPARE(belowAtOpen, firstWord + QStringLiteral(": ") + firstTold);
        QCOMPARE(toldAtOpen, firstWord + u'|' + firstTold);
        QCOMPARE(pathAfterDown, secondWord);
        QCOMPARE(belowAfterDown, secondWord + QStringLiteral(": ") + secondTold);
        QCOMPARE(toldAfterDown, secondTold);
        // Closing the dialog has to take the path off the main grid.
        QVERIFY(f.grid()->path().isEmpty());
    }

    // The entry must never be there while a game can still be played: it would give the words away.
    void onlyAfterAGame()
    {
        WindowFixture f;
        QVERIFY(!action(f)->isEnabled());  // before any game
        f.click("btnGenerate");
        QVERIFY(!action(f)->isEnabled());  // running
        f.child<QCheckBox>("chkTimed")->setChecked(false);
        QVERIFY(!action(f)->isEnabled());  // running, untimed

        // Starts as true, so the check after the click fails if the pause dialog never opened and
        // the callback never ran.
        bool enabledWhilePaused = true;
        WhenModal([&](QWidget* dialog) {
            enabledWhilePaused = action(f)->isEnabled();
            qobject_cast<QDialog*>(dialog)->accept();
        });
        // Opens the pause dialog and returns once the callback has accepted it. The entry must
        // stay disabled both while the dialog is open and when play goes on.
        f.click("Button3");
        QVERIFY(!enabledWhilePaused);
        QVERIFY(!action(f)->isEnabled());

        // During play the grid tells how to pick, and nothing of its words.
        const QString playing = f.grid()->toolTip();
        QVERIFY2(playing.startsWith(QStringLiteral("Type a word")) && !playing.contains(QStringLiteral("F3")),
                 qPrintable(playing));
        QCOMPARE(f.child<QListWidget>("ListBox1")->toolTip(), QString());

        f.stopAndRecord(QStringLiteral("Ann"));
        QVERIFY(action(f)->isEnabled());  // ended
        // Where a player looks once the game is over, the way to its words.
        const QString hint = QStringLiteral("Right-click or press F3 to see the words the grid held");
        QCOMPARE(f.grid()->toolTip(), hint);
        QCOMPARE(f.child<QListWidget>("ListBox1")->toolTip(), hint);
        f.click("btnGenerate");
        QVERIFY(!action(f)->isEnabled());  // a new game
        // Compared with the text kept from the first game: a new game has to bring back the hint
        // for play and take the one about F3 away, on the grid and on the list.
        QCOMPARE(f.grid()->toolTip(), playing);
        QCOMPARE(f.child<QListWidget>("ListBox1")->toolTip(), QString());
    }

    void stopBeforeAnyGameOffersNothing()
    {
        WindowFixture f;
        // Stops with no game started, so there are no words to review and the entry must stay
        // disabled even though the end was gone through.
        f.stopAndRecord(QStringLiteral("Ann"));
        QVERIFY(!action(f)->isEnabled());
    }

    void f3ShowsTheWordsAndTheirPaths()
    {
        WindowFixture f;
        f.click("btnGenerate");
        // Picks a word the fixture finds on the grid, cell by cell; Button1 then submits it.
        for (QPoint cell : f.findWordPath())
            f.clickCell(cell);
        f.click("Button1");
        f.stopAndRecord(QStringLiteral("Ann"));

        QString summary;
        QString firstWord;
        QList<QPoint> pathWhileOpen;
        // A failing check returns from the function it stands in. Inside this callback that would
        // skip reject() and leave the dialog open, so the values are only gathered here and
        // compared after the key press.
        WhenModal([&](QWidget* dialog) {
            summary = dialog->findChild<QLabel*>("lblSummary")->text();
            auto* list = dialog->findChild<QTreeWidget*>("lvWords");
            firstWord = list->topLevelItem(0)->text(0);
            list->setCurrentItem(list->topLevelItem(0));
            pathWhileOpen = f.grid()->path();
            qobject_cast<QDialog*>(dialog)->reject();
        });
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_F3);
        QVERIFY2(summary.startsWith(QStringLiteral("Found 1 of ")), qPrintable(summary));
        // The only word accepted scored 30, which the summary must give as the points found.
        QVERIFY(summary.contains(QStringLiteral(" words, 30 of ")));
        // One cell for each letter. The letters are then compared too, since a path of the right
        // length could still lie on the wrong cells.
        QCOMPARE(pathWhileOpen.size(), firstWord.size());
        QString spelled;
        for (QPoint cell : pathWhileOpen)
            spelled += f.letter(cell);
        QCOMPARE(spelled, firstWord);
        QVERIFY(f.grid()->path().isEmpty());  // the grid's own colours come back
    }

    // Fault guarded: after a Shuffle the review said "Found 30 of ..." while 32 words had been accepted.
    void reviewAfterAShuffleAgreesWithTheGame()
    {
        WindowFixture f;
        f.click("btnGenerate");
        for (QPoint cell : f.findWordPath())
            f.clickCell(cell);
        f.click("Button1");
        f.click("btnShuffle");
        // Searched again after the Shuffle, because the cells of the first word hold other letters
        // now.
        const QList<QPoint> second = f.findWordPath();
        QVERIFY(!second.isEmpty());
        for (QPoint cell : second)
            f.clickCell(cell);
        f.click("Button1");
        auto* accepted = f.child<QListWidget>("ListBox1");
        QCOMPARE(accepted->count(), 2);
        // The label's text after "Score: ", kept as a string to be looked for in the summary. It
        // is read before the game is stopped.
        const QString score = f.text("lblScore").mid(QStringLiteral("Score: ").size());
        f.stopAndRecord(QStringLiteral("Ann"));

        QString summary;
        QStringList marked;
        QStringList words;
        QStringList spelled;  // by the paths shown, on the letters as they lie now
        WhenModal([&](QWidget* dialog) {
            summary = dialog->findChild<QLabel*>("lblSummary")->text();
            auto* list = dialog->findChild<QTreeWidget*>("lvWords");
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = list->topLevelItem(i);
                // A mark in the found column is enough here, whether the word lies on the present
                // letters or only on those before the Shuffle.
                if (!item->text(2).isEmpty())
                    marked << item->text(0);
                // Only words marked "now" have a path on the letters shown by the main grid. The
                // first 20 of them are enough, which keeps the test short on a grid with many
                // words.
                if (item->text(3) == QStringLiteral("now") && words.size() < 20) {
                    list->setCurrentItem(item);
                    words << item->text(0);
                    spelled << QString();
                    for (QPoint cell : f.grid()->path())
                        spelled.back() += f.letter(cell);
                }
            }
            qobject_cast<QDialog*>(dialog)->reject();
        });
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_F3);
        QVERIFY2(summary.startsWith(QStringLiteral("Found 2 of ")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral(" words, %1 of ").arg(score)), qPrintable(summary));
        // The dialog and the game's own list have different orders, so both are sorted before they
        // are compared.
        marked.sort();
        QStringList found{accepted->item(0)->text(), accepted->item(1)->text()};
        found.sort();
        QCOMPARE(marked, found);
        // With no word gathered, the comparison of two empty lists below would pass without
        // testing a path.
        QVERIFY(!words.isEmpty());
        QCOMPARE(spelled, words);
    }

    // Fault guarded: after the clock ran out, a Shuffle and F3 said "Found 0 of 1106 words": the review
    // took the layout made after the end as played, listed its words "now" and the played ones "earlier".
    void reviewUnchangedByAShuffleAfterTheEnd_data()
    {
        // The two ways a game can end, by the player and by the clock, have to lead to the same
        // review.
        QTest::addColumn<bool>("byClock");
        QTest::newRow("stopped") << false;
        QTest::newRow("clock ran out") << true;
    }

    void reviewUnchangedByAShuffleAfterTheEnd()
    {
        QFETCH(bool, byClock);
        WindowFixture f;
        f.click("btnGenerate");
        for (QPoint cell : f.findWordPath())
            f.clickCell(cell);
        f.click("Button1");
        QCOMPARE(f.child<QListWidget>("ListBox1")->count(), 1);
        const QString score = f.text("lblScore").mid(QStringLiteral("Score: ").size());
        if (byClock) {
            // Running out of time opens two dialogs, one after the other. The callback for the
            // second is registered inside the first, before accept(), since the second opens only
            // once the first is gone.
            WhenModal([](QWidget* prompt) {
                WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
                qobject_cast<QDialog*>(prompt)->accept();
            });
            auto* clock = f.child<QTimer>("tmrCountDown");
            // The timer is stopped and the loop drives the countdown with f.tick(), so the test
            // does not wait in real time. The grid becoming disabled marks the end of the game; a
            // tick that reports false fails the test and so ends the loop.
            clock->stop();
            while (f.grid()->isEnabled())
                QVERIFY(f.tick());
        } else {
            f.stopAndRecord(QStringLiteral("Ann"));
        }

        struct Review {
            QString summary;
            QStringList words;
            QStringList now;
            QStringList spelled;  // the "now" words as their paths spell them on the letters shown
        };
        // Opens the review and gathers it, so the test can do so twice, before and after the
        // Shuffle. Each call registers its own callback and closes the dialog again.
        const auto review = [&f] {
            Review r;
            WhenModal([&](QWidget* dialog) {
                r.summary = dialog->findChild<QLabel*>("lblSummary")->text();
                auto* list = dialog->findChild<QTreeWidget*>("lvWords");
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* item = list->topLevelItem(i);
                    r.words << item->text(0);
                    // Words not on the present letters are kept in the full list but have no path
                    // on the main grid to spell out.
                    if (item->text(3) != u"now")
                        continue;
                    list->setCurrentItem(item);
                    r.now << item->text(0);
                    r.spelled << QString();
                    for (QPoint cell : f.grid()->path())
                        r.spelled.back() += f.letter(cell);
                }
                qobject_cast<QDialog*>(dialog)->reject();
            });
            f.window->activateWindow();
            // A warning instead of QVERIFY, whose bare return does not compile in a lambda that
            // returns a Review.
            if (!QTest::qWaitForWindowActive(f.window.get()))
                qWarning("main window not active");
            QTest::keyClick(f.window.get(), Qt::Key_F3);
            return r;
        };

        const Review played = review();
        QVERIFY2(played.summary.startsWith(QStringLiteral("Found 1 of ")), qPrintable(played.summary));
        QVERIFY2(played.summary.contains(QStringLiteral(" words, %1 of ").arg(score)), qPrintable(played.summary));
        // Only one layout was played, so every word listed lies on it. The lists are compared in
        // the dialog's own order.
        QCOMPARE(played.now, played.words);  // the layout played is the one shown
        QCOMPARE(played.spelled, played.now);

        // The game is over, so this moves the letters without adding a layout to it. The counts
        // and the list of words must stay as they were; only the column telling which words lie on
        // the present letters may change.
        f.click("btnShuffle");
        QCOMPARE(f.child<QListWidget>("ListBox1")->count(), 1);
        const Review later = review();
        QCOMPARE(later.summary, played.summary);
        QCOMPARE(later.words, played.words);
        QVERIFY2(later.now.size() < played.now.size(), "a fresh layout is expected to hold fewer of the words");
        // The words still marked "now" after the Shuffle must have paths on the new letters, not
        // the ones they had on the layout played.
        QCOMPARE(later.spelled, later.now);
    }

    void placedBesideTheWindow_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("owner");  // its frame is 577 x 413, the grid 338 wide from x 6
        QTest::addColumn<QPoint>("expected");  // for a frame of 420 x 480
        const QRect wide(0, 0, 1600, 1000);
        // The window ends at 283 + 577 = 860, and a gap of 8 gives x = 868. The dialog's top is
        // level with the window's.
        QTest::newRow("room on the right") << wide << QPoint(283, 123) << QPoint(868, 123);
        // On the right the dialog would start at 1585 and end at 2005, past the screen's 1600. On
        // the left it fits at 1000 - 8 - 420 = 572.
        QTest::newRow("room on the left only") << wide << QPoint(1000, 100) << QPoint(572, 100);
        // The available area need not start at 0: here the right side gives 1700 + 577 + 8 = 2285,
        // which fits because the screen reaches to 3200.
        QTest::newRow("screen with an offset") << QRect(1600, 30, 1600, 970) << QPoint(1700, 60)
                                               << QPoint(2285, 60);
        // From y = 700 a height of 480 would end at 1180, so the dialog moves up to 1000 - 480 =
        // 520.
        QTest::newRow("kept above the screen's bottom") << wide << QPoint(283, 700) << QPoint(868, 520);
        // Beside the window the dialog would end at 1105 of 1000, and on the left there are only
        // 100 pixels. The grid ends at 100 + 6 + 338 = 444, so the dialog goes to 452, over the
        // window but clear of the grid.
        QTest::newRow("no room beside the window: beside the grid")
            << QRect(0, 0, 1000, 700) << QPoint(100, 50) << QPoint(452, 50);
        // Neither side of the window or the grid has 420 pixels. The left has most, so x is held
        // at the screen's edge, 0, and y goes up to 512 - 480 = 32.
        QTest::newRow("no room at all: the side with most room, on the screen")
            << QRect(0, 0, 640, 512) << QPoint(283, 123) << QPoint(0, 32);
        // The grid ends at -300 + 344 = 44, and 52 + 420 = 472 is past the screen's 450. The right
        // still has most room, so x is pulled back to 450 - 420 = 30.
        QTest::newRow("no room at all, most on the right") << QRect(0, 0, 450, 512) << QPoint(-300, 0)
                                                           << QPoint(30, 0);
        // Ending at the screen's bottom would put the top at 400 - 480 = -80. The top edge wins
        // over the bottom one, so y is 0.
        QTest::newRow("taller than the screen: the title bar in reach")
            << QRect(0, 0, 1600, 400) << QPoint(283, 50) << QPoint(868, 0);
    }

    void placedBesideTheWindow()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, owner);
        QFETCH(QPoint, expected);
        const QRect frame(owner, QSize(577, 413));
        const QRect grid(owner + QPoint(6, 48), QSize(338, 338));
        // Plain geometry: the frame, the grid, the dialog's size and the screen go in as numbers,
        // so cases that no test machine's screen offers can be checked without opening a window.
        QCOMPARE(TfrmGridWords::PlaceBeside(frame, grid, QSize(420, 480), available), expected);
    }

    // Fault guarded: at twice the scale the review opened over the grid and hid the path it draws.
    void reviewLeavesTheGridInSight_data()
    {
        QTest::addColumn<bool>("nearTheRightEdge");
        QTest::newRow("window where the design puts it") << false;
        QTest::newRow("window at the screen's right edge") << true;
    }

    void reviewLeavesTheGridInSight()
    {
        QFETCH(bool, nearTheRightEdge);
        WindowFixture f;
        const QRect screen = f.window->screen()->availableGeometry();
        QVERIFY2(screen.width() >= 1600, "the test's screen is expected to have room beside the window");
        // QRect::right() is the last column inside the rectangle, hence the 1: the window's frame
        // then ends exactly at the screen's edge and leaves room only on the left.
        if (nearTheRightEdge)
            f.window->move(screen.right() + 1 - f.window->frameGeometry().width(), 100);
        f.click("btnGenerate");
        f.stopAndRecord(QStringLiteral("Ann"));
        QRect dialogFrame;
        WhenModal([&](QWidget* dialog) {
            dialogFrame = dialog->frameGeometry();
            qobject_cast<QDialog*>(dialog)->reject();
        });
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_F3);
        // A default QRect is not valid, so this fails if the dialog never opened.
        QVERIFY(dialogFrame.isValid());
        QVERIFY2(screen.contains(dialogFrame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(dialogFrame.x())
                                                             .arg(dialogFrame.y()).arg(dialogFrame.width())
                                                             .arg(dialogFrame.height())));
        QVERIFY(!dialogFrame.intersects(f.window->frameGeometry()));
        // The dialog has to be on the left of the window if the window stands at the right edge,
        // and on the right otherwise.
        QCOMPARE(dialogFrame.center().x() < f.window->frameGeometry().center().x(), nearTheRightEdge);
    }

    // Fault guarded: the step numbers were painted over the letters they number.
    void pathLeavesEveryLetterAsDrawn()
    {
        WindowFixture f;
        f.click("btnGenerate");
        TLetterGrid* grid = f.grid();
        // Wide letters, and a walk long enough for two-digit steps that comes back to a cell.
        QString letters;
        const QString wide = QStringLiteral("WMQGOHNDAK");
        for (int i = 0; i < TLetterGrid::kCells * TLetterGrid::kCells; ++i)
            letters += wide[i % wide.size()];
        grid->setCells(letters);
        // Fourteen steps, with (9, 9) visited as step 10 and step 13. The number of steps has to
        // be even: backwards, step n becomes 15 - n, so no cell keeps its number, and (9, 9) goes
        // from 10 and 13 to 5 and 2. With an odd number the middle cell would look the same both
        // ways.
        const QList<QPoint> path{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6},
                                 {7, 7}, {8, 8}, {9, 9}, {10, 10}, {10, 9}, {9, 9}, {9, 10}};
        grid->setPath({});
        const QImage plain = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        grid->setPath(path);
        const QImage shown = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), plain.size());

        const LetterInk ink = LetterInkChanged(grid, plain, shown);
        // Makes sure the letters were found in the grab before the check that none of their pixels
        // changed.
        QVERIFY(ink.pixels > 1000);
        QCOMPARE(ink.changed, 0);
        // Fault guarded: the step numbers sat on the crossings of lines that four cells share.
        // The same walk backwards changes the numbers alone: every pixel that changes is inside a
        // cell of the walk, each cell of it has some, and the cell visited twice has both its
        // numbers, each in a corner of its own.
        grid->setPath(QList<QPoint>(path.rbegin(), path.rend()));
        const QImage backwards = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QSet<QPoint> visited(path.begin(), path.end());
        QRegion cells;
        for (int column = 0; column < TLetterGrid::kCells; ++column) {
            for (int row = 0; row < TLetterGrid::kCells; ++row) {
                const QRect cell = grid->cellRect(column, row);
                cells += cell;
                // The quarters of this cell in which a pixel differs: 0 and 1 for the top left and
                // right, 2 and 3 for the bottom. In a cell 30 pixels wide and high, the pixel 20
                // across and 5 down gives 20 * 2 / 30 = 1 and 5 * 2 / 30 = 0, so quarter 1.
                QSet<int> quarters;
                for (int y = cell.top(); y <= cell.bottom(); ++y) {
                    for (int x = cell.left(); x <= cell.right(); ++x) {
                        if (shown.pixel(x, y) != backwards.pixel(x, y))
                            quarters.insert((x - cell.left()) * 2 / cell.width() + 2 * ((y - cell.top()) * 2 / cell.height()));
                    }
                }
                // True only if the cell changed and is on the walk, or did neither. It catches a
                // number that is missing as well as one painted into a cell beside the walk.
                QVERIFY2(quarters.isEmpty() != visited.contains(QPoint(column, row)),
                         qPrintable(QStringLiteral("cell %1, %2").arg(column).arg(row)));
                if (QPoint(column, row) == QPoint(9, 9))
                    QVERIFY2(quarters.size() >= 2, "both visits of (9, 9) are expected in corners of their own");
            }
        }
        int inTheLines = 0;
        // What is left of the grid without its cells is the lines between and round them. A region
        // is made of rectangles that do not overlap, so no pixel is counted twice.
        for (const QRect& line : QRegion(grid->rect()).subtracted(cells)) {
            for (int y = line.top(); y <= line.bottom(); ++y) {
                for (int x = line.left(); x <= line.right(); ++x)
                    inTheLines += shown.pixel(x, y) != backwards.pixel(x, y) ? 1 : 0;
            }
        }
        QCOMPARE(inTheLines, 0);
        // And the walk does show: its line crosses the lines between its first two cells.
        const QPoint crossing = grid->cellRect(0, 0).bottomRight() + QPoint(4, 4);
        QVERIFY(shown.pixel(crossing) != plain.pixel(crossing));
        grid->setPath({});
        // Taking the path away must bring back every pixel, with no trace of line or number.
        QCOMPARE(grid->grab().toImage().convertToFormat(QImage::Format_RGB32), plain);
    }

    void ordinals_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("ordinal");
        // The last digit decides, except that 11, 12 and 13 take "th". The rows 21 and 101 show
        // the rule returning after them, and 111 that the exception holds for the last two digits
        // and not just for 11 itself.
        for (const auto& [n, text] : std::initializer_list<std::pair<int, const char*>>{
                 {1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"}, {12, "12th"}, {13, "13th"},
                 {21, "21st"}, {22, "22nd"}, {101, "101st"}, {111, "111th"}})
            QTest::newRow(text) << n << QString::fromLatin1(text);
    }

    void ordinals()
    {
        QFETCH(int, n);
        QFETCH(QString, ordinal);
        QCOMPARE(TfrmGridWords::Ordinal(n), ordinal);
    }

    // The review's own picture: each word on the layout it was found on, its walk drawn there.
    void reviewGridShowsEachWordOnItsLayout()
    {
        PlayedGame played;
        // Oldest first. The last layout is also the one shown, so it is labelled as the grid now,
        // and the one before it by the Shuffle that ended it.
        played.layouts = {FirstLayout(), SecondLayout()};
        played.letterPool = FirstLayout();
        played.shown = SecondLayout();
        played.found = {"CAT", "DOG", "COD"};  // COD built across the Shuffle: on neither layout
        const TfrmGridWords::Review review = TfrmGridWords::Reviewed(SmallSolver(), played);
        QCOMPARE(review.labels, (QStringList{"before the 1st Shuffle", "the grid now"}));
        TfrmGridWords dialog(review, nullptr);
        auto* list = dialog.findChild<QTreeWidget*>("lvWords");
        auto* picture = dialog.findChild<TGridPicture*>("imgGrid");
        auto* label = dialog.findChild<QLabel*>("lblLayout");
        QVERIFY(list && picture && label);
        // Starts with a point that is on no grid, so the list cannot be taken for an empty path if
        // the signal never comes.
        QList<QPoint> onMainGrid{{-1, -1}};
        connect(&dialog, &TfrmGridWords::pathShown, this, [&](const QList<QPoint>& p) { onMainGrid = p; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Once shown, the dialog chooses a word by itself when the list gets the focus. Clearing
        // that takes the walk off the picture, and the grab below can serve as the plain one.
        list->clearSelection();
        const QString second = QString::fromStdString(SecondLayout());
        const QString first = QString::fromStdString(FirstLayout());
        QCOMPARE(picture->cells(), second);
        QCOMPARE(label->text(), QStringLiteral("The grid now"));
        const QImage plainNow = Grab(picture);

        const auto spelled = [picture] {
            QString word;
            for (const QPoint& cell : picture->path())
                word += picture->cellText(cell.x(), cell.y());
            return word;
        };
        // HOUSE lies on both layouts and must be shown on the present one, in preference to the
        // earlier.
        for (const QString& word : {QStringLiteral("DOG"), QStringLiteral("HOUSE")}) {
            list->setCurrentItem(Row(list, word));
            QCOMPARE(picture->cells(), second);
            QCOMPARE(spelled(), word);
            QCOMPARE(label->text(), QStringLiteral("The grid now"));
            QCOMPARE(onMainGrid, picture->path());  // the main grid shows the same letters: the walk there too
            CheckWalkDrawn(plainNow, Grab(picture), picture->path());
        }

        // Fault guarded: a word only an earlier layout held had no path at all.
        list->setCurrentItem(Row(list, QStringLiteral("CAT")));
        QCOMPARE(Row(list, QStringLiteral("CAT"))->text(3), QStringLiteral("earlier"));
        QCOMPARE(picture->cells(), first);
        QCOMPARE(spelled(), QStringLiteral("CAT"));
        QCOMPARE(label->text(), QStringLiteral("Before the 1st Shuffle"));
        QVERIFY(onMainGrid.isEmpty());  // not on the letters the main grid shows
        QVERIFY(dialog.findChild<QLabel*>("lblPath")->text().startsWith(QStringLiteral("CAT: Before the 1st Shuffle: C column")));
        const QImage cat = Grab(picture);
        // The walk is copied and the picture grabbed before the path is cleared: the plain grab
        // must be of the first layout as well, or every moved letter would count as changed.
        const QList<QPoint> catWalk = picture->path();
        picture->setPath({});
        const QImage plainFirst = Grab(picture);
        // Proves that the letters drawn have changed, not only the text that cells() returns.
        QVERIFY(plainFirst != plainNow);
        CheckWalkDrawn(plainFirst, cat, catWalk);

        list->setCurrentItem(Row(list, QStringLiteral("COD")));
        // COD is listed because it was accepted, but no layout holds it. It follows CAT here, so a
        // walk left over from CAT would be noticed.
        QVERIFY(picture->path().isEmpty());
        QVERIFY(onMainGrid.isEmpty());
        QVERIFY(label->text().contains(QStringLiteral("no walk spells COD")));
    }

    // A word the layout shown lacks is shown on the newest earlier layout that holds it.
    // Fault guarded: a word several earlier layouts held was shown on the oldest of them.
    void wordShownOnTheNewestLayoutHoldingIt_data()
    {
        QTest::addColumn<QStringList>("layouts");  // oldest first; the last is the one shown
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        // HOUSE is on layouts 1 and 2 but not on the third, which is shown. The newer of the two
        // is the one the 2nd Shuffle ended.
        QTest::newRow("held by both earlier layouts")
            << QStringList{"first", "second", "none"} << "HOUSE" << "Before the 2nd Shuffle";
        // The layout without words in between must be passed over without changing the count: the
        // third layout stays "Before the 3rd Shuffle".
        QTest::newRow("held by the 1st and 3rd of three")
            << QStringList{"first", "none", "second", "none"} << "HOUSE" << "Before the 3rd Shuffle";
        // The search must go on to the oldest layout if the newer one lacks the word. The row
        // after it, with DOG, stops at the newer.
        QTest::newRow("held by the oldest alone") << QStringList{"first", "second", "none"} << "CAT"
                                                  << "Before the 1st Shuffle";
        QTest::newRow("held by the newer alone") << QStringList{"first", "second", "none"} << "DOG"
                                                 << "Before the 2nd Shuffle";
    }
    void wordShownOnTheNewestLayoutHoldingIt()
    {
        QFETCH(QStringList, layouts);
        QFETCH(QString, word);
        QFETCH(QString, label);
        // The letters of the other two, none beside another: no word at all.
        const std::string none = GridFromRows({"TQAQCQOQDQO", "QQQQQQQQQQQ", "GQHQOQUQSQE", "QQQQQQQQQQQ",
                                               "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                               "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ"});
        PlayedGame played;
        // Turns the names in the row into layouts; a name other than "first" and "second" gives
        // the one without words.
        for (const QString& name : layouts)
            played.layouts.push_back(name == u"first" ? FirstLayout() : name == u"second" ? SecondLayout() : none);
        played.letterPool = FirstLayout();
        played.shown = played.layouts.back();
        played.found = {word.toStdString()};
        const TfrmGridWords::Review review = TfrmGridWords::Reviewed(SmallSolver(), played);

        TfrmGridWords dialog(review, nullptr);
        auto* list = dialog.findChild<QTreeWidget*>("lvWords");
        auto* picture = dialog.findChild<TGridPicture*>("imgGrid");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(Row(list, word));
        list->setCurrentItem(Row(list, word));
        QCOMPARE(dialog.findChild<QLabel*>("lblLayout")->text(), label);
        // "Before the " has 11 characters, so the digit is at index 11; a single digit is enough
        // for these rows. The layout that the Nth Shuffle ended has index N - 1: "Before the 3rd
        // Shuffle" gives 2.
        const int layout = QStringView(label).mid(11, 1).toInt() - 1;  // "Before the Nth Shuffle"
        QCOMPARE(picture->cells(), QString::fromStdString(played.layouts[std::size_t(layout)]));
        QString spelled;
        for (const QPoint& cell : picture->path())
            spelled += picture->cellText(cell.x(), cell.y());
        QCOMPARE(spelled, word);
    }

    // Fault guarded: the review of a game from the history showed no path for any word.
    void pastGameFromTheHistoryShowsAPath()
    {
        history::GameRecord game;
        game.ended = QDateTime(QDate(2026, 3, 4), QTime(14, 5), Qt::UTC);
        game.layouts = {QString::fromStdString(FirstLayout()), QString::fromStdString(SecondLayout())};
        game.words = {{QStringLiteral("DOG"), 30}};
        // The third argument names the game. It takes the place of "the grid now" for the last
        // layout and goes before the Shuffle in the label of the earlier one.
        const TfrmGridWords::Review review =
            TfrmGridWords::Reviewed(SmallSolver(), stats::PlayedFrom(game), QStringLiteral("2026-03-04 14:05"));
        QCOMPARE(review.labels, (QStringList{"2026-03-04 14:05, before the 1st Shuffle", "2026-03-04 14:05"}));
        TfrmGridWords dialog(review, nullptr);
        auto* list = dialog.findChild<QTreeWidget*>("lvWords");
        auto* picture = dialog.findChild<TGridPicture*>("imgGrid");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        list->clearSelection();
        const QImage plain = Grab(picture);
        list->setCurrentItem(Row(list, QStringLiteral("DOG")));
        QCOMPARE(picture->path().size(), 3);
        QCOMPARE(dialog.findChild<QLabel*>("lblLayout")->text(), QStringLiteral("2026-03-04 14:05"));
        CheckWalkDrawn(plain, Grab(picture), picture->path());
        // TACO was not found in this game and lies only on the first layout, yet it must have a
        // walk there too: a path does not depend on the word having been found.
        list->setCurrentItem(Row(list, QStringLiteral("TACO")));
        QCOMPARE(picture->cells(), QString::fromStdString(FirstLayout()));
        QCOMPARE(picture->path().size(), 4);
    }

    // The main grid and the review's picture are one drawing: the same letters and walk, the same pixels.
    void reviewGridDrawnAsTheMainGrid()
    {
        WindowFixture f;
        f.click("btnGenerate");
        const QList<QPoint> walk = f.findWordPath();
        QVERIFY(!walk.isEmpty());
        TLetterGrid* grid = f.grid();
        grid->setPath(walk);
        // The picture has no focus, so the main grid must not have it either, or anything drawn
        // for the focus would make the two differ.
        grid->clearFocus();
        f.window->setFocus();
        // Never shown: grab() renders a hidden widget as well. Font, letters, walk and size are
        // all taken from the main grid, so what is left to differ is the drawing itself.
        TGridPicture picture;
        picture.setFont(grid->font());  // as the main window hands it to the review
        picture.setCells(QString::fromStdString(ShownCells(f)));
        picture.setPath(walk);
        picture.resize(grid->size());
        // Black letters on both: the main grid paints the letters round the last pick red.
        QCOMPARE(grid->lastPick(), QPoint(-1, -1));
        QCOMPARE(Grab(&picture), Grab(grid));
    }

    void contextMenuOnTheGrid()
    {
        WindowFixture f;
        f.stopAndRecord(QStringLiteral("Ann"));
        QStringList entries;
        // Started before the event is sent, because the menu holds up sendEvent() until it is
        // closed. The lambda then reads the entries of the open menu and closes it, which lets the
        // test go on.
        QTimer::singleShot(50, this, [&entries] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    entries << a->text();
                menu->close();
            }
        });
        const QPoint at = f.grid()->geometry().center();
        // Sent straight to the window, with the grid's centre as the place of the click, so the
        // window's own handling of the event is what is tested.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.window->mapToGlobal(at));
        QApplication::sendEvent(f.window.get(), &event);
        // A menu's actions include the disabled ones, so the entry for the words is listed
        // although no game was played. The empty string is the separator.
        QCOMPARE(entries, (QStringList{QStringLiteral("Words on This Grid\u2026"), QStringLiteral("Statistics\u2026"),
                                       QStringLiteral("Today's Grid"), QStringLiteral("Pause"),
                                       QStringLiteral("Copy Result"), QStringLiteral("Language"), QString(),
                                       QStringLiteral("Keys\u2026")}));
    }

    // Fault guarded: the built-in list is indexed only at the first submission, and a review
    // made before one was built on the list as it stood then, empty: it listed no word, then and later.
    void reviewAfterAGameWithNoWord()
    {
        // A solver of the test's own, built only after the whole word list is loaded. What it
        // finds does not depend on when the window indexes its list, so it can say what the review
        // ought to show.
        static const Solver solver = [] {
            Dictionary d;
            const QByteArray bytes = WordListFile();
            d.Load({bytes.constData(), std::size_t(bytes.size())});
            return Solver(d);
        }();
        WindowFixture f;
        // Returns the words the dialog lists, sorted, since the solver's order need not be the
        // same. It can be called again because it closes the dialog each time.
        auto review = [&f] {
            QStringList listed;
            WhenModal([&listed](QWidget* dialog) {
                auto* list = dialog->findChild<QTreeWidget*>("lvWords");
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    listed << list->topLevelItem(i)->text(0);
                qobject_cast<QDialog*>(dialog)->reject();
            });
            f.window->activateWindow();
            if (!QTest::qWaitForWindowActive(f.window.get()))
                qWarning("the window is not active");
            QTest::keyClick(f.window.get(), Qt::Key_F3);
            listed.sort();
            return listed;
        };
        // Reads the letters from the window column by column and solves them afresh. The solver is
        // static, so the lambda can use it without capturing it.
        auto onTheGrid = [&f] {
            std::string cells;
            for (int column = 0; column < TLetterGrid::kCells; ++column)
                for (int row = 0; row < TLetterGrid::kCells; ++row)
                    cells += f.letter({column, row}).toStdString();
            QStringList words;
            for (const GridWord& word : solver.Solve(cells, cells).words)
                words << QString::fromStdString(word.word);
            words.sort();
            return words;
        };

        f.click("btnGenerate");
        f.stopAndRecord(QStringLiteral("Ann"));  // no word submitted: the list is not indexed yet
        const QStringList first = onTheGrid();
        // An empty list here would let an empty review pass the comparison below.
        QVERIFY(!first.isEmpty());
        QCOMPARE(review(), first);
        QCOMPARE(review(), first);  // the same review again

        // The second game submits a word, so this review is made after the list has been indexed.
        // With no Shuffle, the word found lies on the same grid and adds nothing to what the
        // solver lists.
        f.click("btnGenerate");
        for (QPoint cell : f.findWordPath())
            f.clickCell(cell);
        f.click("Button1");
        QCOMPARE(f.child<QListWidget>("ListBox1")->count(), 1);
        f.stopAndRecord(QStringLiteral("Ann"));
        const QStringList second = onTheGrid();
        // Shows that the new game has other words, so a review kept from the first game could not
        // pass the next line.
        QVERIFY(second != first);
        QCOMPARE(review(), second);
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestGridWords)
#include "test_gridwords.moc"
