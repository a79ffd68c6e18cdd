#include "testsupport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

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
        const QList<QPair<QString, QString>> controls = {
            {"lblScore", "Score"},        {"lblTimer", "Time remaining"}, {"txtWord", "Word"},
            {"Button1", "Submit"},        {"sgLetterGrid", "Letter grid"}, {"ListBox1", "Found words"},
            {"lblLongestWord", "Longest word"}, {"lblStatus", "Status"}, {"chkSound", "Play Sound"},
            {"chkTimed", "Timed"},        {"btnGenerate", "Generate"},    {"btnShuffle", "Shuffle"},
            {"Button3", "Scores"},        {"Button2", "About"},           {"Button4", "Stop"}};
        for (const auto& [control, name] : controls)
            QTest::newRow(qPrintable(control)) << control << name;
    }

    void everyControlHasAName()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        WindowFixture f(false);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.window->findChild<QWidget*>(control));
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), name);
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
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
