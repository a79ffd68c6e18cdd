#include "testsupport.h"
#include "uAbout.h"
#include "uGridWords.h"
#include "uHighscore.h"
#include "uKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// The main window's tab order, as designed.
const QStringList kTabOrder = {"txtWord",  "Button1",  "sgLetterGrid", "ListBox1", "btnGenerate", "btnShuffle",
                               "Button3",  "Button2",  "chkSound",     "chkTimed", "Button4"};

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no accessible interface>");
}

// What a reader should hear of a label: its text, without markup when it is rich text.
QString spokenText(const QLabel* label)
{
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Every label under @p top with text is heard as that text.
void verifyLabelsReadTheirText(QWidget* top)
{
    for (QLabel* label : top->findChildren<QLabel*>()) {
        if (label->text().isEmpty() && !label->pixmap().isNull())
            continue;  // a picture: it keeps the name it was given
        if (label->objectName() == u"lblPath" && top->inherits("TfrmGridWords")) {
            // The review's path repeats the current row's description: heard there, once.
            QVERIFY2(accessibleName(label).isEmpty(), qPrintable(accessibleName(label)));
            continue;
        }
        const QString heard = accessibleName(label);
        QVERIFY2(heard == spokenText(label),
                 qPrintable(QStringLiteral("%1 is heard as \"%2\"").arg(label->objectName(), heard)));
    }
}

QString controlName(const QWidget* control)
{
    if (control->objectName().isEmpty())
        if (auto* button = qobject_cast<const QAbstractButton*>(control))
            return button->text().remove(u'&');  // a standard button of a button box
    return control->objectName();
}

QWidget* control(const QWidget* top, const QString& name)
{
    for (QWidget* child : top->findChildren<QWidget*>())
        if (controlName(child) == name)
            return child;
    qWarning("no control %s", qPrintable(name));
    return nullptr;
}

QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? controlName(focus) : QStringLiteral("<no focus>");
}

// Presses @p key at the focused control @p steps times; the names of the controls the focus visits.
QStringList walk(int steps, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList visited;
    for (int i = 0; i < steps; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, key, modifiers);
        visited << focusName();
    }
    return visited;
}

// The controls a walk from @p start passed through, each once however many stops it holds.
QStringList controlsVisited(const QString& start, const QStringList& visited)
{
    QStringList controls;
    QString last = start;
    for (const QString& name : visited) {
        if (name != last)
            controls << name;
        last = name;
    }
    return controls;
}

QStringList rotated(const QStringList& order, qsizetype first)
{
    return order.mid(first) + order.mid(0, first);
}

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

bool activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The pixels of a cell's edge ring, where the focus frame goes.
bool onRing(const QRect& cell, QPoint p)
{
    return cell.contains(p)
           && (p.x() == cell.left() || p.x() == cell.right() || p.y() == cell.top() || p.y() == cell.bottom());
}

// The controls of @p top the Tab key can reach, on every page of its tab controls.
QList<QWidget*> focusStops(QWidget* top)
{
    QList<QWidget*> stops;
    auto collect = [&] {
        for (QWidget* w : top->findChildren<QWidget*>()) {
            const bool stop = (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();  // a proxy takes its focus
            if (stop && w->isEnabled() && w->isVisibleTo(top) && !stops.contains(w))
                stops << w;
        }
    };
    collect();
    for (QTabWidget* tabs : top->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            collect();
        }
        tabs->setCurrentIndex(shown);
    }
    return stops;
}

// What a reader would stumble on in @p top: a control the Tab key reaches that has no name,
// and any part that says the window's title again.
QStringList readingFaults(QWidget* top)
{
    QStringList faults;
    for (QWidget* stop : focusStops(top)) {
        if (accessibleName(stop).trimmed().isEmpty())
            faults << QStringLiteral("%1 (%2) takes the focus with no name")
                          .arg(stop->objectName(), QString::fromLatin1(stop->metaObject()->className()));
    }
    const QString title = top->windowTitle();
    for (QWidget* part : top->findChildren<QWidget*>()) {
        if (accessibleName(part).compare(title, Qt::CaseInsensitive) == 0)
            faults << QStringLiteral("%1 repeats the title \"%2\"").arg(part->objectName(), title);
    }
    return faults;
}

}  // namespace

// What a screen reader and a keyboard player get.
class TestAccessibility : public QObject {
    Q_OBJECT

    static QAccessibleInterface* cell(TLetterGrid* grid, int column, int row)
    {
        return QAccessible::queryAccessibleInterface(grid)->child(row * 11 + column);
    }

private slots:
    void initTestCase() { SetUpWindowTests(); }

    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        // Controls without text of their own are named; the rest are heard by their text.
        const QList<QPair<QString, QString>> controls = {
            {"txtWord", "Word"},
            {"sgLetterGrid", "Letter grid"},
            {"ListBox1", "Found words"},
            {"lblScore", "Score: 0"},
            {"lblTimer", "5:00 Minutes Remaining"},
            {"lblLongestWord", "Longest Word"},
            {"lblStatus", "Click Generate To Start A Game!"},
            {"Button1", "Submit"},
            {"chkSound", "Play Sound"},
            {"chkTimed", "Timed"},
            {"btnGenerate", "Generate"},
            {"btnShuffle", "Shuffle"},
            {"Button3", "Scores"},
            {"Button2", "About"},
            {"Button4", "Stop"}};
        for (const auto& [control, name] : controls)
            QTest::newRow(qPrintable(control)) << control << name;
    }

    void everyControlHasAName()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        WindowFixture f(false);
        QCOMPARE(accessibleName(f.window->findChild<QWidget*>(control)), name);
    }

    void mainWindowIsAFrame()
    {
        WindowFixture f(false);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(f.window.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), f.window->windowTitle());
        QVERIFY(window->text(QAccessible::Name).startsWith(QStringLiteral("Tarnwick (")));
        QVERIFY(window->indexOfChild(QAccessible::queryAccessibleInterface(f.grid())) >= 0);
    }

    void labelsReadTheirText_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");  // a pattern
        QTest::newRow("score after a submission") << "accept" << "lblScore" << "Score: 30";
        QTest::newRow("new longest word") << "accept" << "lblLongestWord" << "Longest Word: [A-Z]{3}";
        QTest::newRow("clock tick") << "tick" << "lblTimer" << "4:59";
        QTest::newRow("refusal: too short") << "short" << "lblStatus"
                                            << "Only words 3 letters or longer are accepted";
        QTest::newRow("refusal: already found") << "again" << "lblStatus" << "You have already entered that word!";
        QTest::newRow("status line cleared") << "clear" << "lblStatus" << "";
    }

    // Fault guarded: fixed accessible names hid the score, clock and status from screen readers.
    void labelsReadTheirText()
    {
        QFETCH(QString, event);
        QFETCH(QString, label);
        QFETCH(QString, text);
        WindowFixture f;
        f.click("btnGenerate");
        const QList<QPoint> path = f.findWordPath();
        QVERIFY(!path.isEmpty());
        auto accept = [&] {
            for (QPoint c : path)
                f.clickCell(c);
            f.click("Button1");
        };
        if (event == "accept") {
            accept();
        } else if (event == "tick") {
            auto* clock = f.child<QTimer>("tmrCountDown");
            clock->stop();
            QVERIFY(f.tick());  // one tick
        } else if (event == "short") {
            f.clickCell(path.first());
            f.click("Button1");
        } else if (event == "again") {
            accept();
            accept();
        } else if (event == "clear") {
            accept();
            auto* status = f.child<QTimer>("tmrStat");
            status->setInterval(1);
            f.child<QLabel>("lblStatus")->setText("not yet cleared");
            QTRY_VERIFY_WITH_TIMEOUT(!status->isActive(), 10000);
        }
        const QRegularExpression expected(QRegularExpression::anchoredPattern(text));
        QVERIFY2(expected.match(f.text(qPrintable(label))).hasMatch(), qPrintable(f.text(qPrintable(label))));
        QCOMPARE(accessibleName(f.child<QLabel>(qPrintable(label))), f.text(qPrintable(label)));
        verifyLabelsReadTheirText(f.window.get());
    }

    void highscoreLabelsAfterAddEntry_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");
        QTest::newRow("score") << "lblScore" << "Score: 30" << "Score of the entry";
        QTest::newRow("name") << "lblName" << "Name: Ann" << "Name of the entry";
        QTest::newRow("longest word") << "lblLongestWord" << "Longest Word: CAT" << "Longest word of the entry";
    }

    void highscoreLabelsAfterAddEntry()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, description);
        WindowFixture f(false);
        TfrmHighscore dialog(*f.store, f.window.get());
        dialog.AddEntry("30", "Ann", "CAT");
        auto* shown = dialog.findChild<QLabel*>(label);
        QCOMPARE(shown->text(), text);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(shown);
        QCOMPARE(iface->text(QAccessible::Name), text);
        QCOMPARE(iface->text(QAccessible::Description), description);
        QCOMPARE(accessibleName(dialog.findChild<QWidget*>("lvHighscores")), QStringLiteral("High scores"));
        verifyLabelsReadTheirText(&dialog);
    }

    void highscoreRowIsHeard_data()
    {
        QTest::addColumn<bool>("newRow");   // the table after a game, with its new row
        QTest::addColumn<QString>("keys");  // pressed once the list has the focus
        QTest::addColumn<QStringList>("heard");  // the notifications
        QTest::addColumn<QStringList>("row");    // what a reader reads of the current row's cells after the keys
        const QString first = "Rank 1, score 1000, Bo, longest word CANDOR";
        const QStringList firstCells = {"Rank 1, score 1000", "Bo", "longest word CANDOR"};
        const QString added = "Rank 2, score 2000, Kay, longest word WORD";
        QTest::newRow("opened to look: the top row") << false << "" << QStringList{first} << firstCells;
        QTest::newRow("Down: read by its cells") << false << "D" << QStringList{first}
                                                 << QStringList{"Rank 2, score 250", "Ann", "longest word HOUSE"};
        QTest::newRow("a row without a name") << false << "DD" << QStringList{first}
                                              << QStringList{"Rank 3, score 30", "", "longest word CAT"};
        QTest::newRow("Tab away and back") << false << "TS" << QStringList{first, first} << firstCells;
        QTest::newRow("after a game: the new row") << true << "" << QStringList{added}
                                                   << QStringList{"Rank 2, score 2000", "Kay", "longest word WORD"};
        QTest::newRow("after a game, then Up") << true << "U" << QStringList{added} << firstCells;
    }

    // Fault guarded: Orca read the table's name alone as it opened or took the focus, and a row
    // as bare values ("50. Ann. HOUSE.") with no rank.
    void highscoreRowIsHeard()
    {
        QFETCH(bool, newRow);
        QFETCH(QString, keys);
        QFETCH(QStringList, heard);
        QFETCH(QStringList, row);
        WindowFixture f(false);
        QVERIFY(f.store->save({{{"1000", "Bo", "CANDOR"}, {"250", "Ann", "HOUSE"}, {"30", "", "CAT"}}, {}}).isEmpty());
        TfrmHighscore dialog(*f.store, f.window.get());
        if (newRow)
            dialog.AddEntry("2000", "Kay", "WORD");
        Heard told(dialog.findChild<QLabel*>("lblRowAnnouncement"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* list = dialog.findChild<QTreeView*>("lvHighscores");
        QTRY_VERIFY(list->hasFocus());
        for (const QChar k : keys) {
            const Qt::Key press = k == u'D' ? Qt::Key_Down : k == u'U' ? Qt::Key_Up : k == u'T' ? Qt::Key_Tab : Qt::Key_Backtab;
            QTest::keyClick(QApplication::focusWidget(), press, press == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        }
        QCOMPARE(told.lines, heard);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
        QStringList cells;
        for (int column = 0; column < 3; ++column)
            cells << table->tableInterface()->cellAt(list->currentIndex().row(), column)->text(QAccessible::Name);
        QCOMPARE(cells, row);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("1000"));  // the eye reads the score alone
        if (!newRow && keys.isEmpty())
            QVERIFY(list->selectionModel()->selectedRows().isEmpty());  // opened to look: nothing chosen
        dialog.reject();
    }

    // Fault guarded: expandAll() marked every key's row expanded, and Orca read each one "… expanded".
    void keysRowsArePlain()
    {
        TfrmKeys keys;
        keys.show();
        auto* tree = keys.findChild<QTreeWidget*>("tvKeys");
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tree);
        int groups = 0;
        int leaves = 0;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* cell = iface->child(i);
            if (!cell || cell->role() != QAccessible::TreeItem || cell->text(QAccessible::Name).isEmpty())
                continue;  // a group's empty second column
            static const QStringList kGroups = {"Playing", "Words", "After the game", "Windows"};
            const bool group = kGroups.contains(cell->text(QAccessible::Name));
            (group ? groups : leaves) += 1;
            QVERIFY2(cell->state().expanded == group, qPrintable(cell->text(QAccessible::Name)));
        }
        QCOMPARE(groups, 4);
        QVERIFY(leaves > 10);
        // Every group open, and the first key current.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            QVERIFY(tree->topLevelItem(i)->isExpanded());
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0)->child(0));
    }

    void aboutIsHeard_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("name") << "Label1" << QStringList{"Tarnwick"};
        QTest::newRow("version") << "lblVersion" << QStringList{"Version 1.0.0.22"};
        QTest::newRow("notice") << "JvHTLabel1"
                                << QStringList{"This is a very simple word finding game, it has a quite",
                                               "Names are not supported for the most part."};
        QTest::newRow("rules") << "JvHTLabel2"
                               << QStringList{"Rules of the game",
                                              "generated 11x11 grid within the five minute deadline",
                                              "Longer words are scored higher.",
                                              "3 letter word = 10 points per letter",
                                              "9 or more are scored at 40 points per letter"};
        QTest::newRow("publisher") << "JvHTLabel3" << QStringList{"About Pellory"};
    }

    void aboutIsHeard()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, heard);
        TfrmAbout dialog(nullptr);
        auto* shown = dialog.findChild<QLabel*>(label);
        QVERIFY(shown);
        const QString name = accessibleName(shown);
        QCOMPARE(name, spokenText(shown));
        QVERIFY2(!name.contains(u'<'), qPrintable(name));  // no markup read aloud
        for (const QString& line : heard)
            QVERIFY2(name.contains(line), qPrintable(line));
        verifyLabelsReadTheirText(&dialog);
    }

    void aboutLinksAreHeard_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("links");  // in Tab order
        QTest::newRow("notice") << 0 << "JvHTLabel1" << QStringList{"tarnwick@pellory.invalid"};
        QTest::newRow("publisher") << 2 << "JvHTLabel3"
                                   << QStringList{"pellory.invalid", "pellory.invalid/tarnwick"};
    }

    // Fault guarded: Tab onto a link inside a label told a screen reader nothing, so it said nothing.
    void aboutLinksAreHeard()
    {
        QFETCH(int, page);
        QFETCH(QString, label);
        QFETCH(QStringList, links);
        TfrmAbout dialog(nullptr);
        QVERIFY(activate(&dialog));
        dialog.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(page);
        auto* shown = dialog.findChild<QLabel*>(label);
        auto description = [shown] {
            return QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Description);
        };
        shown->setFocus(Qt::TabFocusReason);
        QCOMPARE(description(), QString());  // the label itself: its text is what is heard
        for (const QString& link : links) {
            QTest::keyClick(shown, Qt::Key_Tab);
            QVERIFY(shown->hasFocus());
            QCOMPARE(description(), QStringLiteral("Link: ") + link);
        }
        for (qsizetype i = links.size() - 2; i >= 0; --i) {
            QTest::keyClick(shown, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(description(), QStringLiteral("Link: ") + links[i]);
        }
        QTest::keyClick(shown, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(description(), QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (const QString& link : links) {
            Q_UNUSED(link);
            QTest::keyClick(shown, Qt::Key_Tab);
        }
        QTest::keyClick(shown, Qt::Key_Tab);  // on to OK
        QCOMPARE(focusName(), QStringLiteral("btnOK"));
        QCOMPARE(description(), QString());
    }

    void gridWordsSummaryIsHeard()
    {
        tarnwick::GridWords words;
        words.words = {{"CAT", 30, {{0, 0}, {0, 1}, {0, 2}}, true}, {"DOGS", 60, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}}};
        words.maxScore = 90;
        words.foundCount = 1;
        words.foundPoints = 30;
        TfrmGridWords dialog(words, nullptr);
        auto* summary = dialog.findChild<QLabel*>("lblSummary");
        QVERIFY2(summary->text().startsWith(QStringLiteral("Found 1 of 2")), qPrintable(summary->text()));
        QCOMPARE(accessibleName(summary), summary->text());
        verifyLabelsReadTheirText(&dialog);
        // Fault guarded: Orca read the first path with the window's labels and again with its row.
        dialog.show();
        auto* list = dialog.findChild<QTreeWidget*>("lvWords");
        QTRY_VERIFY(!list->selectedItems().isEmpty());
        QVERIFY(!dialog.findChild<QLabel*>("lblPath")->text().isEmpty());
        verifyLabelsReadTheirText(&dialog);
    }

    void everyWindowReadsWell_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* window : {"main window", "main window, playing", "about", "high scores", "high scores, entry",
                                   "words on the grid", "name prompt", "keys"})
            QTest::newRow(window) << QString::fromLatin1(window);
    }

    // Fault guarded: the About box's Rules and publisher pages took the Tab key with no name, so a
    // reader said nothing there, and its page control repeated the dialog's title.
    void everyWindowReadsWell()
    {
        QFETCH(QString, window);
        WindowFixture f(false);
        std::unique_ptr<QWidget> own;
        QWidget* top = f.window.get();
        if (window.startsWith(u"main window")) {
            if (window.endsWith(u"playing"))
                f.click("btnGenerate");
        } else if (window == u"about") {
            own = std::make_unique<TfrmAbout>(f.window.get());
        } else if (window.startsWith(u"high scores")) {
            auto dialog = std::make_unique<TfrmHighscore>(*f.store, f.window.get());
            if (window.endsWith(u"entry"))
                dialog->AddEntry("30", "Ann", "CAT");
            own = std::move(dialog);
        } else if (window == u"keys") {
            own = std::make_unique<TfrmKeys>(f.window.get());
        } else if (window == u"words on the grid") {
            tarnwick::GridWords words;
            words.words = {{"CAT", 30, {{0, 0}, {0, 1}, {0, 2}}, true}};
            words.maxScore = 30;
            own = std::make_unique<TfrmGridWords>(words, f.window.get());
        } else {
            // The game's own name prompt, read while it waits for the player.
            bool prompted = false;
            QStringList faults;
            WhenModal([&](QWidget* prompt) {
                prompted = qobject_cast<QInputDialog*>(prompt) != nullptr;
                faults = readingFaults(prompt);
                WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
                qobject_cast<QDialog*>(prompt)->reject();
            });
            f.click("Button4");
            QVERIFY(prompted);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
            return;
        }
        if (own)
            top = own.get();
        top->show();
        const QStringList faults = readingFaults(top);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void submissionOutcomeIsTold_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("told");  // patterns, the lines heard after each submission
        const QString tooShort = "Only words 3 letters or longer are accepted";
        const QString accepted = "[A-Z]{3,}, [1-9][0-9]* points, score [1-9][0-9]*";
        QTest::newRow("accepted") << "accept" << QStringList{accepted};
        QTest::newRow("too short") << "short" << QStringList{tooShort};
        QTest::newRow("the same refusal twice") << "short twice" << QStringList{tooShort, tooShort};
        QTest::newRow("found before") << "again" << QStringList{accepted, "You have already entered that word!"};
    }

    // Fault guarded: the outcome was the word box's description, which Orca drops, so a blind
    // player heard neither why a word was refused nor the new score.
    void submissionOutcomeIsTold()
    {
        QFETCH(QString, event);
        QFETCH(QStringList, told);
        WindowFixture f;
        f.click("btnGenerate");
        const QList<QPoint> path = f.findWordPath();
        QVERIFY(!path.isEmpty());
        auto* box = f.child<QLineEdit>("txtWord");
        Heard heard(f.child<QLabel>("lblAnnouncement"));
        QStringList spoken;
        auto submit = [&](const QList<QPoint>& cells) {
            for (QPoint c : cells)
                f.clickCell(c);
            f.click("Button1");
            const QStringList lines = heard.take();
            QCOMPARE(lines.size(), 1);  // once each
            spoken << lines;
        };
        if (event == "accept") {
            submit(path);
        } else if (event.startsWith(u"short")) {
            submit(path.mid(0, 1));
            if (event.endsWith(u"twice"))
                submit(path.mid(0, 1));
        } else {
            submit(path);
            submit(path);
        }
        QCOMPARE(spoken.size(), told.size());
        for (qsizetype i = 0; i < told.size(); ++i) {
            const QRegularExpression expected(QRegularExpression::anchoredPattern(told[i]));
            QVERIFY2(expected.match(spoken[i]).hasMatch(), qPrintable(spoken[i]));
        }

        // The status line is read as a status bar, by its text, and its outcome goes with it.
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(f.child<QLabel>("lblStatus"));
        QCOMPARE(status->role(), QAccessible::StatusBar);
        QCOMPARE(status->text(QAccessible::Name), f.text("lblStatus"));
        auto* clearing = f.child<QTimer>("tmrStat");
        clearing->setInterval(1);
        QTRY_VERIFY_WITH_TIMEOUT(!clearing->isActive(), 10000);
        QCOMPARE(status->text(QAccessible::Name), QString());
        QCOMPARE(heard.lines, QStringList());  // the clearing is not told
        QCOMPARE(box->accessibleDescription(), QString());
    }

    void eachStepIsHeardOnce_data()
    {
        QTest::addColumn<QString>("before");  // what is done first, unheard by the test
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("told");  // patterns, each heard once, in order
        QTest::addColumn<QString>("status");    // the status line after the step
        QTest::newRow("Generate") << "" << "generate" << QStringList{"New game, 5 minutes"} << "";
        QTest::newRow("Generate, untimed") << "untimed" << "generate" << QStringList{"New game, untimed"} << "";
        QTest::newRow("Shuffle") << "generate" << "shuffle" << QStringList{"Letters shuffled"} << "";
        QTest::newRow("Shuffle before any game") << "" << "shuffle" << QStringList{} << "";
        QTest::newRow("a word typed after the game")
            << "generate,stop" << "type cat" << QStringList{"No game is running"} << "No game is running";
        QTest::newRow("a word typed before any game")
            << "" << "type cat" << QStringList{"No game is running"} << "No game is running";
        QTest::newRow("a word typed while paused")
            << "generate,pause" << "type cat" << QStringList{"Paused"} << "Paused";
        QTest::newRow("Enter alone after the game")
            << "generate,stop" << "type " << QStringList{"Only words 3 letters or longer are accepted"}
            << "Only words 3 letters or longer are accepted";
        QTest::newRow("a language chosen") << "" << "language de" << QStringList{"Deutsch \\(German\\): [0-9]{3},[0-9]{3} words"}
                                           << "";
        QTest::newRow("a language refused during a game")
            << "generate" << "language de"
            << QStringList{"The language can change only between games: press Stop first"}
            << "The language can change only between games: press Stop first";
    }

    // Fault guarded: a new game, a shuffle and a language were told to a reader only as the keys
    // pressed, and a word typed outside a game was refused as too short.
    void eachStepIsHeardOnce()
    {
        QFETCH(QString, before);
        QFETCH(QString, step);
        QFETCH(QStringList, told);
        QFETCH(QString, status);
        WindowFixture f;
        auto* box = f.child<QLineEdit>("txtWord");
        const auto act = [&](const QString& what) {
            if (what == u"generate") {
                f.click("btnGenerate");
            } else if (what == u"untimed") {
                f.child<QCheckBox>("chkTimed")->setChecked(false);
            } else if (what == u"shuffle") {
                f.click("btnShuffle");
            } else if (what == u"stop") {
                f.stopAndRecord(QStringLiteral("Ann"));
                f.child<QTimer>("tmrStat")->stop();
            } else if (what == u"pause") {
                f.child<QAction>("actPause")->trigger();
            } else if (what.startsWith(u"type ")) {
                box->setFocus();
                QTest::keyClicks(box, what.mid(5));
                QTest::keyClick(box, Qt::Key_Return);
            } else if (what.startsWith(u"language ")) {
                f.window->findChild<QAction*>(QStringLiteral("actLanguage_") + what.mid(9))->trigger();
            }
        };
        for (const QString& what : before.split(u',', Qt::SkipEmptyParts))
            act(what);
        Heard heard(f.child<QLabel>("lblAnnouncement"));
        act(step);
        QCOMPARE(heard.lines.size(), told.size());
        for (qsizetype i = 0; i < told.size(); ++i) {
            const QRegularExpression expected(QRegularExpression::anchoredPattern(told[i]));
            QVERIFY2(expected.match(heard.lines[i]).hasMatch(), qPrintable(heard.lines[i]));
        }
        if (!status.isEmpty())
            QCOMPARE(f.text("lblStatus"), status);
    }

    // Fault guarded: the menu opened with no item current, so a reader heard nothing, and the
    // Language submenu opened on English whatever the language in use.
    void menuOpensOnAnItemAndTheLanguageInUse()
    {
        WindowFixture f;
        f.window->findChild<QAction*>(QStringLiteral("actLanguage_sv"))->trigger();
        Heard heard(f.child<QLabel>("lblAnnouncement"));
        QString active;
        QString languageActive;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            active = menu->activeAction() ? menu->activeAction()->objectName() : QString();
            // Opened as a keyboard opens it, from its item.
            auto* languages = f.window->findChild<QMenu*>(QStringLiteral("mnuLanguage"));
            menu->setActiveAction(languages->menuAction());
            QTest::keyClick(menu, Qt::Key_Right);
            QTRY_VERIFY(languages->isVisible() && languages->activeAction()
                        && languages->activeAction()->objectName() == u"actLanguage_sv");
            languageActive = languages->activeAction()->objectName();
            languages->close();
            menu->close();
        });
        f.child<QAction>("actShowMenu")->trigger();
        QCOMPARE(heard.lines, QStringList{QStringLiteral("Menu")});
        QCOMPARE(active, QStringLiteral("actStatistics"));  // the first item that works before a game
        QCOMPARE(languageActive, QStringLiteral("actLanguage_sv"));
    }

    void clockAndEndAreHeard_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("heard");  // patterns, in order; "<prompt>": the name prompt opens
        const QStringList marks = {"4 minutes left", "3 minutes left", "2 minutes left", "1 minute left",
                                   "30 seconds left", "10 seconds left"};
        QTest::newRow("the clock runs out") << "clock"
                                            << marks + QStringList{"Time is up\\. Score: 0, 0 words\\.", "<prompt>"};
        QTest::newRow("Stop") << "stop"
                              << QStringList{"[A-Z]{3}, 30 points, score 30", "Game over\\. Score: 30, 1 word\\.",
                                             "<prompt>"};
    }

    // Fault guarded: the clock changed every second without a word to a reader, and the end of a
    // game was heard only as a dialog "Tarnwick" with a field "Enter Name".
    void clockAndEndAreHeard()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, heard);
        WindowFixture f;
        f.click("btnGenerate");
        auto* announcement = f.child<QLabel>("lblAnnouncement");
        QVERIFY(announcement);
        struct Shown : QObject {
            QStringList* told;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Show) {
                    // What a reader is given: a notification shown, by its name.
                    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
                    *told << (iface->role() == QAccessible::Notification ? iface->text(QAccessible::Name)
                                                                          : QStringLiteral("<not a notification>"));
                }
                return false;
            }
        } shown;
        QStringList told;
        shown.told = &told;
        announcement->installEventFilter(&shown);
        QString promptDescription;
        WhenModal([&](QWidget* prompt) {
            told << QStringLiteral("<prompt>");
            promptDescription = prompt->accessibleDescription();
            WhenModal([](QWidget* table) { qobject_cast<QDialog*>(table)->accept(); });
            qobject_cast<QDialog*>(prompt)->reject();
        }, 30000);
        if (ending == u"clock") {
            f.runClockFast();
        } else {
            for (QPoint c : f.findWordPath().mid(0, 3))
                f.clickCell(c);
            f.click("Button1");
            f.click("Button4");
        }
        QTRY_VERIFY_WITH_TIMEOUT(told.contains(QStringLiteral("<prompt>")), 30000);
        QCOMPARE(told.size(), heard.size());
        for (qsizetype i = 0; i < heard.size(); ++i) {
            const QRegularExpression expected(QRegularExpression::anchoredPattern(heard[i]));
            QVERIFY2(expected.match(told[i]).hasMatch(), qPrintable(told[i]));
        }
        QCOMPARE(promptDescription, QString());  // a dialog's description is read with it: heard twice
        QVERIFY(announcement->size().isEmpty());  // for the ear alone
    }

    void gridCellsTellLetterPlaceAndPick()
    {
        WindowFixture f;
        f.click("btnGenerate");
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(f.grid());
        QCOMPARE(grid->role(), QAccessible::Table);
        QCOMPARE(grid->childCount(), 121);
        QAccessibleInterface* c = cell(f.grid(), 3, 5);
        QCOMPARE(c->role(), QAccessible::Cell);
        QCOMPARE(c->text(QAccessible::Name), f.letter({3, 5}));
        QCOMPARE(c->text(QAccessible::Description), QStringLiteral("column 4, row 6"));
        QCOMPARE(grid->indexOfChild(c), 5 * 11 + 3);

        f.clickCell({3, 5});
        QCOMPARE(c->text(QAccessible::Description), QStringLiteral("column 4, row 6, last pick"));
        QVERIFY(c->state().selected);
        QCOMPARE(cell(f.grid(), 4, 6)->text(QAccessible::Description),
                 QStringLiteral("column 5, row 7, next to the last pick"));
        QCOMPARE(cell(f.grid(), 5, 5)->text(QAccessible::Description), QStringLiteral("column 6, row 6"));
        f.click("Button1");  // the word ends: no last pick
        QCOMPARE(c->text(QAccessible::Description), QStringLiteral("column 4, row 6"));
    }

    void focusFollowsTheCurrentCell()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Right);
        QTest::keyClick(f.grid(), Qt::Key_Down);
        QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(f.grid())->focusChild();
        QVERIFY(focus);
        QCOMPARE(focus->text(QAccessible::Name), f.letter({1, 1}));
        QVERIFY(focus->state().focused);
        QVERIFY(focus->text(QAccessible::Description).startsWith(QStringLiteral("column 2, row 2")));
    }

    void tabWalksTheDesignOrder_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("start");
        for (bool playing : {true, false}) {
            for (const QString& control : kTabOrder) {
                if (!playing && control == "sgLetterGrid")
                    continue;  // disabled before the first game
                QTest::newRow(qPrintable((playing ? "playing, from " : "before a game, from ") + control))
                    << playing << control;
            }
        }
    }

    // Fault guarded: Tab in the word box moved the focus twice (to the grid, not Submit).
    void tabWalksTheDesignOrder()
    {
        QFETCH(bool, playing);
        QFETCH(QString, start);
        WindowFixture f;
        QVERIFY(activate(f.window.get()));
        if (playing)
            f.click("btnGenerate");
        QStringList order = kTabOrder;
        if (!playing)
            order.removeOne("sgLetterGrid");
        f.window->findChild<QWidget*>(start)->setFocus(Qt::OtherFocusReason);
        QCOMPARE(focusName(), start);

        const qsizetype first = order.indexOf(start);
        const QStringList forward = rotated(order, first + 1);
        QCOMPARE(walk(int(order.size()), Qt::Key_Tab), forward);
        QCOMPARE(focusName(), start);
        const QStringList backward = reversed(rotated(order, first));
        QCOMPARE(walk(int(order.size()), Qt::Key_Backtab, Qt::ShiftModifier), backward);
        QCOMPARE(focusName(), start);
        // Shift+Tab as a plain Tab with Shift held goes the same way.
        QCOMPARE(walk(1, Qt::Key_Tab, Qt::ShiftModifier), backward.mid(0, 1));
        QCOMPARE(f.text("txtWord"), QString());  // Tab typed nothing
    }

    void enterInTheWordBoxSubmitsAndStops()
    {
        WindowFixture f;
        QVERIFY(activate(f.window.get()));
        f.click("btnGenerate");
        for (QPoint c : f.findWordPath())
            f.clickCell(c);
        auto* box = f.child<QLineEdit>("txtWord");
        box->setFocus();
        const QString word = box->text();
        // A key the word box lets go of reaches its window; Enter must not.
        KeysSeen seen;
        f.window->installEventFilter(&seen);
        QTest::keyClick(box, Qt::Key_Return);
        f.window->removeEventFilter(&seen);
        QCOMPARE(f.child<QListWidget>("ListBox1")->count(), 1);
        QCOMPARE(f.child<QListWidget>("ListBox1")->item(0)->text(), word);
        QCOMPARE(box->text(), QString());
        QCOMPARE(focusName(), QStringLiteral("txtWord"));
        QCOMPARE(seen.keys, QList<int>());
    }

    void dialogsTabOneStepAtATime_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("stops");
        QTest::newRow("high scores") << "highscore" << QStringList{"lvHighscores", "Button1", "btnOK"} << 3;
        // The notice's mail link is a stop of its own inside its label.
        QTest::newRow("about") << "about" << QStringList{"qt_tabwidget_tabbar", "JvHTLabel1", "btnOK"} << 4;
        QTest::newRow("words on the grid") << "gridwords" << QStringList{"lvLengths", "lvWords", "Close"} << 3;
    }

    void dialogsTabOneStepAtATime()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, order);
        QFETCH(int, stops);
        WindowFixture f(false);
        std::unique_ptr<QDialog> shown;
        if (dialog == "highscore") {
            shown = std::make_unique<TfrmHighscore>(*f.store, nullptr);
        } else if (dialog == "about") {
            shown = std::make_unique<TfrmAbout>(nullptr);
        } else {
            tarnwick::GridWords words;
            words.words = {{"CAT", 30, {{0, 0}, {0, 1}, {0, 2}}}};
            words.maxScore = 30;
            shown = std::make_unique<TfrmGridWords>(words, nullptr);
        }
        QVERIFY(activate(shown.get()));
        for (qsizetype first = 0; first < order.size(); ++first) {
            QWidget* start = control(shown.get(), order[first]);
            QVERIFY(start);
            start->setFocus(Qt::OtherFocusReason);
            QCOMPARE(controlsVisited(order[first], walk(stops, Qt::Key_Tab)), rotated(order, first + 1));
            QCOMPARE(controlsVisited(order[first], walk(stops, Qt::Key_Backtab, Qt::ShiftModifier)),
                     reversed(rotated(order, first)));
        }
    }

    void focusFrame_data()
    {
        QTest::addColumn<QPoint>("pick");
        QTest::addColumn<QPoint>("current");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("letter");
        const QColor white(Qt::white), grey(128, 128, 128), red(255, 0, 0), black(Qt::black);
        QTest::newRow("white cell, its letter red") << QPoint(4, 6) << QPoint(4, 6) << white << red;
        QTest::newRow("grey cell, its letter red") << QPoint(3, 5) << QPoint(3, 5) << grey << red;
        QTest::newRow("white cell, black letter") << QPoint(0, 0) << QPoint(8, 2) << white << black;
        QTest::newRow("grey cell, black letter") << QPoint(0, 0) << QPoint(9, 9) << grey << black;
        QTest::newRow("corner cell") << QPoint(9, 9) << QPoint(10, 10) << white << red;
    }

    // The frame shows the keyboard player the current cell and changes nothing else.
    void focusFrame()
    {
        QFETCH(QPoint, pick);
        QFETCH(QPoint, current);
        QFETCH(QColor, background);
        QFETCH(QColor, letter);
        WindowFixture f;
        QVERIFY(activate(f.window.get()));
        f.click("btnGenerate");
        f.grid()->setCells(QString(121, u'M'));  // a wide letter in every cell
        f.child<QLineEdit>("txtWord")->setFocus();
        f.grid()->selectCellAt(pick.x(), pick.y());
        f.grid()->selectCellAt(current.x(), current.y());  // a refused pick still moves the current cell
        QCOMPARE(QPoint(f.grid()->currentColumn(), f.grid()->currentRow()), current);
        f.grid()->setWalk({});  // the frame alone; over a walk, see test_walk

        const QImage unfocused = f.grid()->grab().toImage();
        f.grid()->setFocus(Qt::TabFocusReason);
        QVERIFY(f.grid()->hasFocus());
        const QImage focused = f.grid()->grab().toImage();
        f.child<QLineEdit>("txtWord")->setFocus(Qt::TabFocusReason);
        const QImage left = f.grid()->grab().toImage();
        QCOMPARE(left, unfocused);  // nothing stays behind once the focus goes

        const QRect r = f.grid()->cellRect(current.x(), current.y());
        int dots = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                const QColor before = unfocused.pixelColor(x, y);
                const QColor after = focused.pixelColor(x, y);
                if (!onRing(r, {x, y})) {
                    if (after != before)
                        QFAIL(qPrintable(QStringLiteral("pixel %1,%2 changed off the frame").arg(x).arg(y)));
                    continue;
                }
                if (after != before) {
                    QCOMPARE(after, QColor(Qt::black));
                    ++dots;
                }
            }
        }
        // A dotted ring: about every other pixel of its 96, less where the letter's ink lies.
        QVERIFY2(dots >= 36 && dots <= 48, qPrintable(QString::number(dots)));
        // Inside the ring the cell is as painted: its background, and its letter in its colour.
        const QRect inside = r.adjusted(1, 1, -1, -1);
        QCOMPARE(focused.pixelColor(inside.bottomRight()), background);
        bool letterSeen = false;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                letterSeen = letterSeen || focused.pixelColor(x, y) == letter;
        QVERIFY(letterSeen);
    }

    void accelerators_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("Alt+G Generate") << int(Qt::Key_G) << "btnGenerate";
        QTest::newRow("Alt+H Shuffle") << int(Qt::Key_H) << "btnShuffle";
        QTest::newRow("Alt+S Submit") << int(Qt::Key_S) << "Button1";
        QTest::newRow("Alt+E Scores") << int(Qt::Key_E) << "Button3";
        QTest::newRow("Alt+A About") << int(Qt::Key_A) << "Button2";
    }

    // Each button answers its design's Alt key. (Tried for real under X: Alt+G starts a game;
    // offscreen, QTest's key events do not reach mnemonics, so the binding itself is checked.)
    void accelerators()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        WindowFixture f(false);
        QCOMPARE(f.window->findChild<QAbstractButton*>(button)->shortcut(), QKeySequence(Qt::ALT | Qt::Key(key)));
    }

    void aboutClosesWithOk_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");  // the control given the focus; empty: where the dialog puts it
        QTest::newRow("OK clicked") << "click" << 0 << "";
        QTest::newRow("Enter") << "enter" << 0 << "";
        QTest::newRow("Return") << "return" << 0 << "";
        QTest::newRow("Enter on the rules page") << "enter" << 1 << "";
        QTest::newRow("Enter on the notice, no link chosen") << "enter" << 0 << "JvHTLabel1";
        QTest::newRow("Return on the publisher page") << "return" << 2 << "JvHTLabel3";
    }

    // Fault guarded: OK wired to anything but accept, or no longer the default button, so Enter
    // left the dialog open; earlier tests called accept() themselves and never saw it.
    void aboutClosesWithOk()
    {
        QFETCH(QString, how);
        QFETCH(int, page);
        QFETCH(QString, focus);
        TfrmAbout dialog(nullptr);
        dialog.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(page);
        bool closed = false;
        bool focused = false;
        WhenModal([&](QWidget* shown) {
            shown->activateWindow();
            if (!QTest::qWaitForWindowActive(shown))
                qWarning("the dialog is not active");
            if (!focus.isEmpty())
                shown->findChild<QWidget*>(focus)->setFocus(Qt::OtherFocusReason);
            focused = focus.isEmpty() || focusName() == focus;
            if (how == u"click") {
                QTest::mouseClick(shown->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            } else {
                QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : shown;
                QTest::keyClick(focus, how == u"enter" ? Qt::Key_Enter : Qt::Key_Return);
            }
            closed = !shown->isVisible();
            if (!closed)
                qobject_cast<QDialog*>(shown)->reject();
        });
        const int result = dialog.exec();
        QVERIFY(focused);
        QVERIFY(closed);
        QCOMPARE(result, int(QDialog::Accepted));
    }

    void aboutLinkFocusLeaves_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse on OK") << "mouse";
        QTest::newRow("Ctrl+Tab to the next page") << "ctrl+tab";
        QTest::newRow("Ctrl+Shift+Tab to the page before") << "ctrl+shift+tab";
    }

    // Fault guarded: the link's description was cleared only on Tab, so a reader went on
    // announcing a link the focus had left by mouse or by a change of page.
    void aboutLinkFocusLeaves()
    {
        QFETCH(QString, how);
        TfrmAbout dialog(nullptr);
        QVERIFY(activate(&dialog));
        auto* tabs = dialog.findChild<QTabWidget*>("PageControl1");
        tabs->setCurrentIndex(0);
        auto* shown = dialog.findChild<QLabel*>("JvHTLabel1");
        auto description = [shown] {
            return QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Description);
        };
        shown->setFocus(Qt::TabFocusReason);
        QTest::keyClick(shown, Qt::Key_Tab);
        QCOMPARE(description(), QStringLiteral("Link: tarnwick@pellory.invalid"));
        if (how == u"mouse") {
            QTest::mousePress(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            QCOMPARE(focusName(), QStringLiteral("btnOK"));
        } else {
            QTest::keyClick(shown, Qt::Key_Tab,
                            how == u"ctrl+tab" ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY(tabs->currentIndex() != 0);
        }
        QVERIFY(!shown->hasFocus());
        QCOMPARE(description(), QString());
    }

    void gridNamesCellsOffTheDiagonal_data()
    {
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<QString>("where");
        QTest::newRow("column 3, row 2") << QPoint(3, 2) << "column 4, row 3";
        QTest::newRow("column 2, row 3") << QPoint(2, 3) << "column 3, row 4";
        QTest::newRow("top right") << QPoint(10, 0) << "column 11, row 1";
        QTest::newRow("bottom left") << QPoint(0, 10) << "column 1, row 11";
    }

    // Fault guarded: column and row swapped on the way to a cell's number, so a reader named
    // the cell mirrored across the diagonal; a test on the diagonal alone never saw it.
    void gridNamesCellsOffTheDiagonal()
    {
        QFETCH(QPoint, cell);
        QFETCH(QString, where);
        WindowFixture f;
        f.click("btnGenerate");
        TLetterGrid* grid = f.grid();
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        auto describes = [&](QAccessibleInterface* named) {
            const QString description = named ? named->text(QAccessible::Description) : QString();
            return named && named->text(QAccessible::Name) == f.letter(cell)
                   && (description == where || description.startsWith(where + u','));
        };

        grid->setFocus(Qt::TabFocusReason);
        grid->selectCellAt(cell.x(), cell.y());
        QVERIFY(grid->hasFocus());
        QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), cell);
        // The child the focus event names. (The event itself is sent only while an assistive
        // technology listens, which offscreen no public call can arrange.)
        QVERIFY(describes(table->child(grid->currentCellChild())));
        QVERIFY(describes(table->focusChild()));
        const QRect r = grid->cellRect(cell.x(), cell.y());
        const QPoint centre = grid->mapToGlobal(r.center());
        QVERIFY(describes(table->childAt(centre.x(), centre.y())));
        QVERIFY(describes(table->child(table->indexOfChild(table->childAt(centre.x(), centre.y())))));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
