#include "testsupport.h"
#include "highscorefile.h"
#include "scoring.h"
#include "solver.h"
#include "typingguard.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>

namespace {

// The key of every command of the main window: its actions' and its buttons'.
QStringList WindowShortcuts(const WindowFixture& f)
{
    QStringList keys;
    for (const QAction* action : f.window->actions())
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString();
    for (const QAbstractButton* button : f.window->findChildren<QAbstractButton*>())
        if (!button->shortcut().isEmpty())
            keys << button->shortcut().toString();
    return keys;
}

// The first word of @p length, or an empty one.
tarnwick::GridWord WordOfLength(const std::vector<tarnwick::GridWord>& words, std::size_t length,
                                const QStringList& besides = {})
{
    for (const tarnwick::GridWord& w : words) {
        if (w.word.size() == length && !besides.contains(QString::fromStdString(w.word)))
            return w;
    }
    return {};
}

// A letter no cell around @p cell holds.
QChar LetterNotAround(const WindowFixture& f, QPoint cell)
{
    QString around;
    for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr)
            if (dc || dr)
                around += f.letter(cell + QPoint(dc, dr));
    for (char c = 'A'; c <= 'Z'; ++c)
        if (!around.contains(QLatin1Char(c)))
            return QLatin1Char(c);
    return {};
}

QPoint Current(const TLetterGrid* grid)
{
    return {grid->currentColumn(), grid->currentRow()};
}

bool Activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Keys pressed at whatever has the focus, as a player presses them.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

void Type(const QString& text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// Ctrl+arrows from the grid's current cell to @p cell.
void MoveTo(const TLetterGrid* grid, QPoint cell)
{
    while (Current(grid) != cell) {
        const QPoint at = Current(grid);
        if (at.x() != cell.x())
            Press(at.x() < cell.x() ? Qt::Key_Right : Qt::Key_Left, Qt::ControlModifier);
        else
            Press(at.y() < cell.y() ? Qt::Key_Down : Qt::Key_Up, Qt::ControlModifier);
    }
}

QString FocusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<no focus>");
}

// Where a player's key goes: into an open dialog (a window manager gives it the focus), else
// to the focused control.
QWidget* KeyTarget()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    return QApplication::focusWidget();
}

// A key with nowhere to go (no window active) is lost, as it would be.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget* target = KeyTarget())
        QTest::keyClick(target, key, modifiers);
}

void Keys(const QString& text)
{
    for (const QChar c : text)
        if (QWidget* target = KeyTarget())
            QTest::keyClick(target, c.toLatin1());
}

// Every rows' name in the high-score file.
QStringList NamesSaved(const WindowFixture& f)
{
    QStringList names;
    for (const HighscoreRow& row : HighscoreFormat::Decode(ReadFile(f.store->activePath())).rows)
        names << row.name;
    return names;
}

// The still moments a dialog asks before it takes keys, for one test.
struct SettleFor {
    explicit SettleFor(std::chrono::milliseconds time)
    {
        TypingGuard::setSettleTime(time);
        TypingGuard::setStillTime(time);
    }
    ~SettleFor()
    {
        TypingGuard::setSettleTime(TypingGuard::kSettle);
        TypingGuard::setStillTime(TypingGuard::kStill);
    }
};


}  // namespace

// Which of the keys pressed at @p pressed counted; @p agreed says whether each was asked first whether it
// would, with the same answer.
QList<bool> Press(KeySettling& settling, const QList<int>& pressed, bool& agreed)
{
    QList<bool> got;
    agreed = true;
    for (const int at : pressed) {
        const bool would = settling.WouldCount(at);
        got << settling.Counts(at);
        agreed = agreed && would == got.last();
    }
    return got;
}

class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SetUpWindowTests();
        QVERIFY(FullWordList().Count() > 0);
    }

    // A game from Generate to the high-score row, with no mouse.
    void wholeGameByKeysAlone()
    {
        WindowFixture f;
        QVERIFY(Activate(f.window.get()));
        auto* box = f.child<QLineEdit>("txtWord");
        auto* list = f.child<QListWidget>("ListBox1");
        QCOMPARE(FocusName(), QStringLiteral("txtWord"));

        Type(QStringLiteral("cat"));  // no game yet: the letters go nowhere
        QCOMPARE(box->text(), QString());
        QVERIFY(f.cues.played.isEmpty());

        Press(Qt::Key_G, Qt::AltModifier);
        QTRY_VERIFY(f.grid()->isEnabled());  // a button's shortcut clicks it a moment later, as it shows the press
        QCOMPARE(FocusName(), QStringLiteral("txtWord"));
        const auto words = WordsOnGrid(f);
        const tarnwick::GridWord five = WordOfLength(words, 5);
        const tarnwick::GridWord four = WordOfLength(words, 4);
        const tarnwick::GridWord three = WordOfLength(words, 3);
        QVERIFY(!five.word.empty() && !four.word.empty() && !three.word.empty());
        const QString first = QString::fromStdString(five.word);
        const QString second = QString::fromStdString(four.word);
        const QString third = QString::fromStdString(three.word);

        // Typed in small letters, submitted with Enter.
        Type(first.toLower());
        QCOMPARE(box->text(), first);
        QCOMPARE(f.cues.played.count(Cue::Click), 5);
        Press(Qt::Key_Return);
        QCOMPARE(list->count(), 1);
        QCOMPARE(f.cues.played.last(), Cue::Drip);

        // A letter too many, taken back with Backspace.
        Type(second);
        const QPoint last = f.grid()->lastPick();
        QPoint beside = last + QPoint(last.x() < 10 ? 1 : -1, 0);
        Type(f.letter(beside));
        QCOMPARE(box->text(), second + f.letter(beside));
        Press(Qt::Key_Backspace);
        QCOMPARE(box->text(), second);
        QCOMPARE(f.grid()->lastPick(), last);
        Press(Qt::Key_Return);
        QCOMPARE(list->count(), 2);

        // Begun, then cleared with Escape.
        Type(third.left(2));
        Press(Qt::Key_Escape);
        QCOMPARE(box->text(), QString());
        QCOMPARE(f.grid()->lastPick(), QPoint(-1, -1));

        // On the grid: Ctrl+arrows to the first letter, Space picks it, the rest typed, Enter submits.
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        QCOMPARE(FocusName(), QStringLiteral("sgLetterGrid"));
        const qsizetype clicks = f.cues.played.count(Cue::Click);
        const QPoint start(three.path[0].column, three.path[0].row);
        MoveTo(f.grid(), start);
        QCOMPARE(box->text(), QString());  // moving picks nothing
        QCOMPARE(f.cues.played.count(Cue::Click), clicks);
        Press(Qt::Key_Space);
        QCOMPARE(box->text(), third.left(1));
        Type(third.mid(1));
        QCOMPARE(box->text(), third);
        Press(Qt::Key_Return);
        QCOMPARE(list->count(), 3);
        QCOMPARE(box->text(), QString());
        QCOMPARE(FocusName(), QStringLiteral("txtWord"));

        const int score = tarnwick::WordPoints(5) + tarnwick::WordPoints(4) + tarnwick::WordPoints(3);
        QCOMPARE(f.text("lblScore"), QStringLiteral("Score: %1").arg(score));

        // Stop is the control before the word box; the name typed into the prompt; Enter closes the table.
        bool prompted = false;
        // Offscreen, a dialog that opens does not always take the focus from the window, as a
        // window manager would give it: the keys go to the dialog's own focus.
        auto keysAt = [](QWidget* dialog) { return dialog->focusWidget() ? dialog->focusWidget() : dialog; };
        WhenModal([&](QWidget* prompt) {
            prompted = qobject_cast<QInputDialog*>(prompt) != nullptr;
            WaitUntilKeysCount();
            WhenModal([&](QWidget* table) {
                WaitUntilKeysCount();
                QTest::keyClick(keysAt(table), Qt::Key_Return);
            });
            QTest::keyClick(keysAt(prompt), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(keysAt(prompt), QStringLiteral("Kay"));
            QTest::keyClick(keysAt(prompt), Qt::Key_Return);
        });
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(FocusName(), QStringLiteral("Button4"));
        Press(Qt::Key_Space);
        QVERIFY(prompted);
        QTRY_VERIFY(f.window->findChildren<QDialog*>().isEmpty());
        QCOMPARE(HighscoreFormat::Decode(ReadFile(f.store->activePath())).rows,
                 (QList<HighscoreRow>{{QString::number(score), QStringLiteral("Kay"), first}}));
        QVERIFY(!f.grid()->isEnabled());

        // Over: typing traces nothing.
        QVERIFY(Activate(f.window.get()));
        box->setFocus();
        const qsizetype cues = f.cues.played.size();
        Type(third);
        QCOMPARE(box->text(), QString());
        QCOMPARE(f.cues.played.size(), cues);
    }

    // A letter no walk can take: not added, and the player hears and reads why.
    void refusedLetterIsToldAndHeard()
    {
        WindowFixture f;
        f.click("btnGenerate");
        auto* box = f.child<QLineEdit>("txtWord");
        box->setFocus();
        f.clickCell({5, 5});
        const QChar missing = LetterNotAround(f, {5, 5});
        QVERIFY(!missing.isNull());
        f.cues.played.clear();
        Heard heard(f.child<QLabel>("lblAnnouncement"));
        QTest::keyClick(box, missing.toLower().toLatin1());
        const QString reason = QStringLiteral("No %1 next to the word").arg(missing);
        QCOMPARE(box->text(), f.letter({5, 5}));
        QCOMPARE(f.grid()->lastPick(), QPoint(5, 5));
        QCOMPARE(f.text("lblStatus"), reason);
        QCOMPARE(f.cues.played, QList<Cue>{Cue::Horn});
        QCOMPARE(heard.take(), QStringList{reason});

        // Play Sound off: read and heard, but no horn.
        f.child<QCheckBox>("chkSound")->setChecked(false);
        QTest::keyClick(box, missing.toLatin1());
        QCOMPARE(f.cues.played.size(), 1);
        QCOMPARE(f.text("lblStatus"), reason);
        QCOMPARE(heard.take(), QStringList{reason});  // the same refusal again is heard again

        // The status line clears as after a submission.
        auto* clearing = f.child<QTimer>("tmrStat");
        QVERIFY(clearing->isActive());
        clearing->setInterval(1);
        clearing->start();
        QTRY_COMPARE_WITH_TIMEOUT(f.text("lblStatus"), QString(), 10000);

        // A first letter the grid lacks, when this grid lacks one.
        QTest::keyClick(box, Qt::Key_Escape);
        QString shown;
        for (int i = 0; i < 121; ++i)
            shown += f.letter({i / 11, i % 11});
        for (char c = 'A'; c <= 'Z'; ++c) {
            if (shown.contains(QLatin1Char(c)))
                continue;
            QTest::keyClick(box, c);
            QCOMPARE(f.text("lblStatus"), QStringLiteral("No %1 on the grid").arg(QLatin1Char(c)));
            QCOMPARE(box->text(), QString());
            break;
        }
    }

    // Clicks, arrows and typing build one word; each goes on from the last cell, however it was picked.
    void mixingClicksArrowsAndTyping()
    {
        WindowFixture f;
        f.click("btnGenerate");
        const tarnwick::GridWord w = WordOfLength(WordsOnGrid(f), 4);
        QVERIFY(!w.word.empty());
        const QString word = QString::fromStdString(w.word);
        auto* box = f.child<QLineEdit>("txtWord");
        box->setFocus();

        // Clicked first letter, typed rest.
        f.clickCell({w.path[0].column, w.path[0].row});
        QTest::keyClicks(box, word.mid(1).toLower());
        QCOMPARE(box->text(), word);
        // Then a click beside the shown last cell goes on from it.
        const QPoint last = f.grid()->lastPick();
        QCOMPARE(Current(f.grid()), last);
        const QPoint beside = last + QPoint(last.x() > 0 ? -1 : 1, 0);
        f.clickCell(beside);
        QCOMPARE(box->text(), word + f.letter(beside));
        QCOMPARE(f.grid()->lastPick(), beside);
        // Backspace takes off the clicked letter as it would a typed one.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), word);
        QCOMPARE(f.grid()->lastPick(), last);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(f.child<QListWidget>("ListBox1")->count(), 1);

        // Typed first letters, then the arrow keys: a plain arrow picks as it moves.
        QTest::keyClicks(box, word.left(2));
        f.grid()->setFocus();
        const QPoint from = f.grid()->lastPick();
        const QPoint next = from + QPoint(from.x() > 0 ? -1 : 1, 0);
        QTest::keyClick(f.grid(), next.x() < from.x() ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(box->text(), word.left(2) + f.letter(next));
        QCOMPARE(f.grid()->lastPick(), next);
    }

    // Fault guarded: every arrow on the grid picked, so the grid could not be read without building a word.
    void ctrlArrowsMoveAndSpacePicks()
    {
        WindowFixture f;
        f.click("btnGenerate");
        auto* box = f.child<QLineEdit>("txtWord");
        TLetterGrid* grid = f.grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(Current(grid), QPoint(1, 1));
        QCOMPARE(box->text(), QString());
        QVERIFY(f.cues.played.isEmpty());
        QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(grid)->focusChild();
        QVERIFY(focus);
        QCOMPARE(focus->text(QAccessible::Name), f.letter({1, 1}));
        QCOMPARE(focus->text(QAccessible::Description), QStringLiteral("column 2, row 2"));

        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(box->text(), f.letter({1, 1}));
        QCOMPARE(f.cues.played, QList<Cue>{Cue::Click});
        QTest::keyClick(grid, Qt::Key_Space);  // the last pick again: not taken
        QCOMPARE(box->text(), f.letter({1, 1}));

        // A diagonal step: Ctrl+Right, Ctrl+Down, Space.
        QTest::keyClick(grid, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(box->text(), f.letter({1, 1}));
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(box->text(), f.letter({1, 1}) + f.letter({2, 2}));
        // Far from the word: Space picks nothing.
        QTest::keyClick(grid, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(box->text(), f.letter({1, 1}) + f.letter({2, 2}));
        QCOMPARE(Current(grid), QPoint(4, 2));
        QCOMPARE(grid->lastPick(), QPoint(2, 2));

        // A letter typed on the grid: the current cell follows the walk, and a reader hears it.
        const QPoint at = grid->lastPick();
        const QPoint beside(at.x() + 1, at.y());
        QTest::keyClick(grid, f.letter(beside).toLower().at(0).toLatin1());
        QCOMPARE(Current(grid), grid->lastPick());
        QCOMPARE(box->text().size(), 3);
        focus = QAccessible::queryAccessibleInterface(grid)->focusChild();
        QCOMPARE(focus->text(QAccessible::Name), f.letter(grid->lastPick()));
        QVERIFY(focus->text(QAccessible::Description).endsWith(QStringLiteral("last pick")));
    }

    // With Alt, Ctrl or Meta a key is a command, never a letter of the word.
    void modifiedLettersAreNotTyped_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt") << int(Qt::AltModifier);
        QTest::newRow("Ctrl") << int(Qt::ControlModifier);
        QTest::newRow("Meta") << int(Qt::MetaModifier);
    }

    void modifiedLettersAreNotTyped()
    {
        QFETCH(int, modifiers);
        WindowFixture f;
        f.click("btnGenerate");
        auto* box = f.child<QLineEdit>("txtWord");
        box->setFocus();
        // A letter the grid holds that is no command's key with any modifier (Ctrl+D would ask to end
        // the game and wait for an answer): the word would take it unmodified.
        const QStringList commands = WindowShortcuts(f);
        QChar letter;
        for (int i = 0; i < 121 && letter.isNull(); ++i) {
            const QChar c = f.letter({i / 11, i % 11}).at(0);
            if (!std::any_of(commands.begin(), commands.end(),
                             [c](const QString& key) { return key.endsWith(u'+' + QString(c)); }))
                letter = c;
        }
        QVERIFY(!letter.isNull());
        QTest::keyClick(box, letter.toLower().toLatin1(), Qt::KeyboardModifiers(modifiers));
        QTest::keyClick(f.grid(), letter.toLower().toLatin1(), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(box->text(), QString());
        QVERIFY(f.cues.played.isEmpty());
        QCOMPARE(f.text("lblStatus"), QStringLiteral("Click Generate To Start A Game!"));
    }

    void keysThatPickNothing_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("keptByTheGrid");  // else the window may have it
        QTest::newRow("Left at the left edge") << QPoint(0, 5) << int(Qt::Key_Left) << 0 << true;
        QTest::newRow("Up at the top") << QPoint(5, 0) << int(Qt::Key_Up) << 0 << true;
        QTest::newRow("Right at the right edge") << QPoint(10, 5) << int(Qt::Key_Right) << 0 << true;
        QTest::newRow("Down at the bottom") << QPoint(5, 10) << int(Qt::Key_Down) << 0 << true;
        QTest::newRow("Ctrl+Down at the bottom") << QPoint(10, 10) << int(Qt::Key_Down) << int(Qt::ControlModifier)
                                                 << true;
        QTest::newRow("Ctrl+Left at the left edge") << QPoint(0, 0) << int(Qt::Key_Left) << int(Qt::ControlModifier)
                                                    << true;
        QTest::newRow("Ctrl+Space") << QPoint(5, 5) << int(Qt::Key_Space) << int(Qt::ControlModifier) << false;
        QTest::newRow("Alt+Space") << QPoint(5, 5) << int(Qt::Key_Space) << int(Qt::AltModifier) << false;
        QTest::newRow("Meta+Space") << QPoint(5, 5) << int(Qt::Key_Space) << int(Qt::MetaModifier) << false;
    }

    // Fault guarded: an arrow at the grid's edge went on to the window, and Space with Ctrl,
    // Alt or Meta (another program's command) picked the current cell.
    void keysThatPickNothing()
    {
        QFETCH(QPoint, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, keptByTheGrid);
        WindowFixture f;
        f.click("btnGenerate");
        TLetterGrid* grid = f.grid();
        grid->setFocus();
        grid->setCurrentCell(from.x(), from.y());
        KeysSeen seen;
        f.window->installEventFilter(&seen);
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        f.window->removeEventFilter(&seen);
        QCOMPARE(Current(grid), from);
        QCOMPARE(grid->lastPick(), QPoint(-1, -1));
        QCOMPARE(f.text("txtWord"), QString());
        QVERIFY(f.cues.played.isEmpty());
        QCOMPARE(FocusName(), QStringLiteral("sgLetterGrid"));
        if (keptByTheGrid)  // (Ctrl itself, pressed first, goes on as any key the grid does not take)
            QVERIFY(!seen.keys.contains(key));
    }

    void keysCountOnceStill_data()
    {
        QTest::addColumn<int>("painted");          // ms after the window showed
        QTest::addColumn<QList<int>>("pressed");   // ms after the window showed
        QTest::addColumn<QList<bool>>("counted");
        QTest::newRow("waiting in the queue as it showed") << 0 << QList<int>{0, 0, 1} << QList<bool>{false, false, false};
        QTest::newRow("typed on through the showing") << 0 << QList<int>{100, 300, 600, 900, 1300}
                                                      << QList<bool>{false, false, false, false, false};
        QTest::newRow("a second Enter 0.34 s after") << 0 << QList<int>{340} << QList<bool>{false};
        QTest::newRow("just too soon") << 0 << QList<int>{499} << QList<bool>{false};
        QTest::newRow("after a still half second") << 0 << QList<int>{500} << QList<bool>{true};
        QTest::newRow("a pause, then a name typed fast") << 0 << QList<int>{200, 800, 810, 820}
                                                         << QList<bool>{false, true, true, true};
        QTest::newRow("counted from the first paint") << 300 << QList<int>{600, 1300}
                                                      << QList<bool>{false, true};
    }

    // The rule of a dialog's first keys, on a clock of its own.
    void keysCountOnceStill()
    {
        QFETCH(int, painted);
        QFETCH(QList<int>, pressed);
        QFETCH(QList<bool>, counted);
        KeySettling settling(TypingGuard::kSettle.count());
        settling.Shown(0);
        settling.Shown(painted);
        bool agreed = false;
        QCOMPARE(Press(settling, pressed, agreed), counted);
        QVERIFY(agreed);
    }

    void nameKeys_data()
    {
        QTest::addColumn<int>("before");           // ms before the prompt showed, of the game's last key; -1: none
        QTest::addColumn<QList<int>>("pressed");   // ms after the prompt showed
        QTest::addColumn<QList<bool>>("counted");
        const QList<bool> all(5, true);
        QTest::newRow("a name from 250 ms, nothing typed before") << -1 << QList<int>{250, 400, 550, 700, 850} << all;
        QTest::newRow("a name from 400 ms, nothing typed before") << -1 << QList<int>{400, 500, 700, 800, 950} << all;
        QTest::newRow("a name from 250 ms, the last word ended a second before")
            << 1000 << QList<int>{250, 400, 550, 700, 850} << all;
        QTest::newRow("a name from 250 ms, the last word ended 50 ms before")
            << 50 << QList<int>{250, 350, 550, 650, 850} << all;
        QTest::newRow("a name from 400 ms, the last word ended just before")
            << 10 << QList<int>{400, 600, 700, 850, 1000} << all;
        QTest::newRow("the word's keys run on, then a still moment and a name")
            << 120 << QList<int>{30, 180, 330, 480, 1000, 1150, 1300}
            << QList<bool>{false, false, false, false, true, true, true};
        QTest::newRow("the word's keys run on, 200 ms apart") << 100 << QList<int>{100, 300, 500, 700}
                                                               << QList<bool>{false, false, false, false};
        QTest::newRow("waiting in the queue as it showed, then a name")
            << 400 << QList<int>{0, 0, 1, 400, 500} << QList<bool>{false, false, false, true, true};
        QTest::newRow("a key too soon to be an answer, then a name")
            << -1 << QList<int>{50, 400, 550} << QList<bool>{false, true, true};
    }

    // Fault guarded: a name typed at a player's speed within half a second of the prompt was
    // dropped whole, and the score kept under the previous player's name.
    void nameKeys()
    {
        QFETCH(int, before);
        QFETCH(QList<int>, pressed);
        QFETCH(QList<bool>, counted);
        KeySettling settling(TypingGuard::kReact.count(), TypingGuard::kStill.count());
        if (before >= 0)
            settling.KeyBefore(-before);
        settling.Shown(0);
        bool agreed = false;
        QCOMPARE(Press(settling, pressed, agreed), counted);
        QVERIFY(agreed);
        QCOMPARE(settling.SetAside(), counted.contains(false));
    }

    // After Stop the game ended when the player chose: a name typed at once is the name.
    void nameTypedAtOnceAfterStop()
    {
        WindowFixture f;
        QVERIFY(Activate(f.window.get()));
        f.child<QLineEdit>("txtName")->setText(QStringLiteral("Kim"));
        f.click("btnGenerate");
        bool noticeMade = true;
        WhenModal([&](QWidget* prompt) {
            noticeMade = prompt->findChild<QLabel*>(QStringLiteral("lblKeysSetAside")) != nullptr;
            QLineEdit* edit = prompt->findChild<QLineEdit*>();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("Alice"));
            WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
            QTest::keyClick(edit, Qt::Key_Return);
        });
        f.click("Button4");
        QTRY_VERIFY(f.window->findChildren<QDialog*>().isEmpty());
        QCOMPARE(NamesSaved(f), QStringList{QStringLiteral("Alice")});
        QVERIFY(!noticeMade);
    }

    void gameAfterGame_data()
    {
        QTest::addColumn<QString>("ending");  // of the first game
        QTest::addColumn<bool>("halfTyped");  // a word begun when the next game starts
        QTest::addColumn<int>("start");       // the key of the next game, with Ctrl or Alt
        QTest::newRow("Stop by keyboard, then Alt+G and typing") << "stop" << false << int(Qt::Key_G);
        QTest::newRow("the clock runs out while letters and Enter are typed")
            << "clock" << false << int(Qt::Key_G);
        QTest::newRow("Generate with a word half typed") << "" << true << int(Qt::Key_G);
        QTest::newRow("Ctrl+D right after a game") << "stop" << false << int(Qt::Key_D);
    }

    // Faults guarded: after Stop by keyboard the focus stayed on Stop and the next game took no
    // key; letters typed as the clock ran out became the saved name and an Enter closed the
    // table; letters typed within 0.1 s of Alt+G were lost; a half-typed word stayed in the box.
    void gameAfterGame()
    {
        QFETCH(QString, ending);
        QFETCH(bool, halfTyped);
        QFETCH(int, start);
        // Long enough that no pause of a busy machine ends a run of keys typed 5 ms apart.
        const SettleFor settle(std::chrono::milliseconds(ending == u"clock" ? 3000 : 500));
        WindowFixture f;
        QVERIFY(Activate(f.window.get()));
        f.child<QLineEdit>("txtName")->setText(QStringLiteral("Kim"));
        auto* box = f.child<QLineEdit>("txtWord");
        auto* list = f.child<QListWidget>("ListBox1");

        // The first game, and a word in it.
        Key(Qt::Key_G, Qt::AltModifier);
        QVERIFY(f.grid()->isEnabled());
        const QString first = QString::fromStdString(WordOfLength(WordsOnGrid(f), 4).word);
        Keys(first.toLower());
        Key(Qt::Key_Return);
        QCOMPARE(list->count(), 1);

        QString promptText, promptSelected;
        bool noticeShown = false;
        bool promptOpenAfterTyping = false;
        bool tableOpenAfterQuickEnter = false;
        // Enter at once does nothing; after a still moment it closes the table.
        auto closeTable = [&](QWidget* table) {
            Key(Qt::Key_Return);
            tableOpenAfterQuickEnter = table->isVisible();
            WaitUntilKeysCount();
            Key(Qt::Key_Return);
        };
        auto answerPrompt = [&](QWidget* prompt) {
            auto* input = qobject_cast<QInputDialog*>(prompt);
            promptText = input->textValue();
            promptSelected = input->findChild<QLineEdit*>()->selectedText();
            WaitUntilKeysCount();
            const auto* notice = input->findChild<QLabel*>(QStringLiteral("lblKeysSetAside"));
            noticeShown = notice && notice->isVisible() && input->rect().contains(notice->geometry())
                          && !notice->geometry().intersects(input->findChild<QLineEdit*>()->geometry());
            WhenModal(closeTable);
            Key(Qt::Key_Return);  // the name shown
        };
        if (ending == u"stop") {
            WhenModal(answerPrompt);
            Key(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(FocusName(), QStringLiteral("Button4"));
            Key(Qt::Key_Space);
        } else if (ending == u"clock") {
            // Typing goes on, 5 ms a key with an Enter now and then, until a dozen keys reached the prompt.
            QTimer typing;
            int i = 0;
            int atPrompt = 0;
            connect(&typing, &QTimer::timeout, &typing, [&] {
                if (QApplication::activeModalWidget() && ++atPrompt > 12) {
                    typing.stop();
                    return;
                }
                ++i;
                Key(i % 5 == 0 ? Qt::Key_Return : Qt::Key(Qt::Key_A + i % 26));
            });
            WhenModal([&](QWidget* prompt) {
                QTRY_VERIFY_WITH_TIMEOUT(!typing.isActive(), 20000);
                promptOpenAfterTyping = prompt->isVisible();
                answerPrompt(prompt);
            }, 30000);
            typing.start(5);
            f.runClockFast();
            QTRY_COMPARE_WITH_TIMEOUT(NamesSaved(f).size(), 1, 60000);
            QVERIFY(promptOpenAfterTyping);
        }
        if (!ending.isEmpty()) {
            QTRY_VERIFY(f.window->findChildren<QDialog*>().isEmpty());
            QCOMPARE(promptText, QStringLiteral("Kim"));
            QCOMPARE(promptSelected, QStringLiteral("Kim"));
            QCOMPARE(noticeShown, ending == u"clock");  // and the player is told
            QVERIFY(tableOpenAfterQuickEnter);
            QCOMPARE(NamesSaved(f), QStringList{QStringLiteral("Kim")});
            QCOMPARE(f.window->focusWidget(), box);
            QVERIFY(Activate(f.window.get()));  // as a window manager does when the table closes
        }
        if (halfTyped) {
            Keys(first.left(2));
            QCOMPARE(box->text(), first.left(2));
        }

        // The next game takes the letters typed right after its key.
        Key(Qt::Key(start), start == Qt::Key_G ? Qt::AltModifier : Qt::ControlModifier);
        QVERIFY(f.grid()->isEnabled());
        QCOMPARE(FocusName(), QStringLiteral("txtWord"));
        QCOMPARE(box->text(), QString());
        QCOMPARE(f.grid()->lastPick(), QPoint(-1, -1));
        QCOMPARE(list->count(), 0);
        const QString next = QString::fromStdString(WordOfLength(WordsOnGrid(f), 3).word);
        Keys(next.toLower());
        QCOMPARE(box->text(), next);
        Key(Qt::Key_Return);
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), next);
    }

    void menuByKeyboard_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const char* focus : {"txtWord", "sgLetterGrid", "ListBox1", "Button4"}) {
            QTest::newRow(qPrintable(QStringLiteral("Shift+F10 on %1").arg(focus)))
                << focus << int(Qt::Key_F10) << int(Qt::ShiftModifier);
            QTest::newRow(qPrintable(QStringLiteral("Menu key on %1").arg(focus)))
                << focus << int(Qt::Key_Menu) << 0;
        }
    }

    // Fault guarded: Shift+F10 opened nothing, and the Menu key only on the found words.
    void menuByKeyboard()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        WindowFixture f;
        QVERIFY(Activate(f.window.get()));
        f.click("btnGenerate");
        const QList<QPoint> path = f.findWordPath();
        for (const QPoint cell : path)
            f.clickCell(cell);
        f.click("Button1");
        auto* list = f.child<QListWidget>("ListBox1");
        list->setCurrentRow(0);
        f.child<QWidget>(qPrintable(focus))->setFocus();
        QCOMPARE(FocusName(), focus);
        QStringList texts;
        bool opened = false;
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, timer, [&, timer] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                timer->stop();
                for (QAction* action : menu->actions())
                    if (!action->isSeparator())
                        texts << action->text();
                opened = true;
                menu->close();
            }
        });
        timer->start(5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(opened);
        delete timer;
        QCOMPARE(texts, (QStringList{QStringLiteral("Words on This Grid\u2026"), QStringLiteral("Statistics\u2026"),
                                     QStringLiteral("Today's Grid"), QStringLiteral("Pause"),
                                     QStringLiteral("Copy Result"), QStringLiteral("Language"),
                                     QStringLiteral("Keys\u2026")}));
    }

    // Copy Result has a key of its own, and no two commands of the window share one.
    void everyShortcutIsItsOwn()
    {
        WindowFixture f(false);
        auto* copy = f.window->findChild<QAction*>(QStringLiteral("actCopyResult"));
        QCOMPARE(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        const QStringList keys = WindowShortcuts(f);
        QStringList seen;
        for (const QString& key : keys) {
            QVERIFY2(!seen.contains(key), qPrintable(key + QStringLiteral(" twice")));
            seen << key;
        }
        // Nor one the word box has for itself.
        for (const QKeySequence::StandardKey own : {QKeySequence::Copy, QKeySequence::SelectAll})
            for (const QKeySequence& key : QKeySequence::keyBindings(own))
                QVERIFY2(!seen.contains(key.toString()), qPrintable(key.toString()));
    }

    // F1 lists every key of the game, grouped; each command's key is in it.
    void keysWindowTellsEveryKey()
    {
        WindowFixture f;
        QVERIFY(Activate(f.window.get()));
        QStringList groups, keys;
        QString title;
        bool clockHeld = false;
        f.click("btnGenerate");
        WhenModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            clockHeld = !f.child<QTimer>("tmrCountDown")->isActive();
            auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("tvKeys"));
            for (int g = 0; tree && g < tree->topLevelItemCount(); ++g) {
                groups << tree->topLevelItem(g)->text(0);
                for (int k = 0; k < tree->topLevelItem(g)->childCount(); ++k)
                    keys << tree->topLevelItem(g)->child(k)->text(0);
            }
            qobject_cast<QDialog*>(dialog)->reject();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QCOMPARE(title, QStringLiteral("Keys"));
        QVERIFY(clockHeld);
        QVERIFY(f.child<QTimer>("tmrCountDown")->isActive());
        QCOMPARE(groups, (QStringList{"Playing", "Words", "After the game", "Windows"}));
        const QString all = keys.join(u'\n');
        QStringList commands = WindowShortcuts(f);
        for (const char* key : {"Enter", "Backspace", "Escape", "Space", "Ctrl+arrow", "Shift+Tab", "Click",
                                "double-click", "right-click", "Menu key"})
            commands << QString::fromLatin1(key);
        for (const QString& command : commands) {
            const QString told = command == u"Menu" ? QStringLiteral("Menu key") : command;
            QVERIFY2(all.contains(told), qPrintable(told + QStringLiteral(" is not told")));
        }
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
