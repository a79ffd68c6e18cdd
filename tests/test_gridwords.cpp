#include "testsupport.h"
#include "uGridWords.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace tarnwick;

class TestGridWords : public QObject {
    Q_OBJECT

    static QAction* action(const WindowFixture& f) { return f.child<QAction>("actGridWords"); }

private slots:
    void initTestCase() { SetUpWindowTests(); }

    void summary()
    {
        GridWords words;
        words.words = {{"HOUSE", 100, {}}, {"CAT", 30, {}}, {"ACT", 30, {}}};
        words.maxScore = 160;
        QCOMPARE(TfrmGridWords::Summary(words, {"CAT", "HOUSE"}), QStringLiteral("Found 2 of 3 words, 130 of 160 points."));
        QCOMPARE(TfrmGridWords::Summary(words, {}), QStringLiteral("Found 0 of 3 words, 0 of 160 points."));
        // A word found on an earlier layout, before a Shuffle, and not on this one.
        QCOMPARE(TfrmGridWords::Summary(words, {"DOG"}), QStringLiteral("Found 0 of 3 words, 0 of 160 points."));
    }

    void listsEveryWordWithTheFoundOnesMarked()
    {
        GridWords words;
        words.words = {{"HOUSE", 100, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
                       {"ACT", 30, {{1, 1}, {0, 1}, {0, 2}}},
                       {"CAT", 30, {{0, 1}, {1, 1}, {2, 1}}}};
        words.maxScore = 160;
        TfrmGridWords dialog(words, {"CAT"}, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Words on This Grid"));
        auto* list = dialog.findChild<QTreeWidget*>("lvWords");
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("HOUSE"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("100"));
        QCOMPARE(list->topLevelItem(0)->text(2), QString());
        QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("\u2713"));
        auto* lengths = dialog.findChild<QTreeWidget*>("lvLengths");
        QCOMPARE(lengths->topLevelItemCount(), 2);
        QCOMPARE(lengths->topLevelItem(0)->text(0), QStringLiteral("3"));
        QCOMPARE(lengths->topLevelItem(0)->text(1), QStringLiteral("1"));
        QCOMPARE(lengths->topLevelItem(0)->text(2), QStringLiteral("2"));

        QList<QPoint> shown;
        connect(&dialog, &TfrmGridWords::pathShown, this, [&shown](const QList<QPoint>& p) { shown = p; });
        list->setCurrentItem(list->topLevelItem(1));
        QCOMPARE(shown, (QList<QPoint>{{1, 1}, {0, 1}, {0, 2}}));
        list->clearSelection();
        QVERIFY(shown.isEmpty());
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

        bool enabledWhilePaused = true;
        WhenModal([&](QWidget* dialog) {
            enabledWhilePaused = action(f)->isEnabled();
            qobject_cast<QDialog*>(dialog)->accept();
        });
        f.click("Button3");
        QVERIFY(!enabledWhilePaused);
        QVERIFY(!action(f)->isEnabled());

        f.stopAndRecord(QStringLiteral("Ann"));
        QVERIFY(action(f)->isEnabled());  // ended
        f.click("btnGenerate");
        QVERIFY(!action(f)->isEnabled());  // a new game
    }

    void stopBeforeAnyGameOffersNothing()
    {
        WindowFixture f;
        f.stopAndRecord(QStringLiteral("Ann"));
        QVERIFY(!action(f)->isEnabled());
    }

    void f3ShowsTheWordsAndTheirPaths()
    {
        WindowFixture f;
        f.click("btnGenerate");
        for (QPoint cell : f.findWordPath())
            f.clickCell(cell);
        f.click("Button1");
        f.stopAndRecord(QStringLiteral("Ann"));

        QString summary;
        QString firstWord;
        QList<QPoint> pathWhileOpen;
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
        QVERIFY(summary.contains(QStringLiteral(" words, 30 of ")));
        QCOMPARE(pathWhileOpen.size(), firstWord.size());
        QString spelled;
        for (QPoint cell : pathWhileOpen)
            spelled += f.letter(cell);
        QCOMPARE(spelled, firstWord);
        QVERIFY(f.grid()->path().isEmpty());  // the grid's own colours come back
    }

    void contextMenuOnTheGrid()
    {
        WindowFixture f;
        f.stopAndRecord(QStringLiteral("Ann"));
        QStringList entries;
        QTimer::singleShot(50, this, [&entries] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    entries << a->text();
                menu->close();
            }
        });
        const QPoint at = f.grid()->geometry().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.window->mapToGlobal(at));
        QApplication::sendEvent(f.window.get(), &event);
        QCOMPARE(entries, QStringList{QStringLiteral("Words on This Grid\u2026")});
    }
};

QTEST_MAIN(TestGridWords)
#include "test_gridwords.moc"
