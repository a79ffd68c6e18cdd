#include "highscorefile.h"
#include "testsupport.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>

// Many whole games through the real window: no row lost, no dialog left behind.
class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }

    void twoHundredGames()
    {
        const int games = 200;
        WindowFixture f;
        auto* clock = f.child<QTimer>("tmrCountDown");
        const qsizetype childrenBefore = f.window->findChildren<QObject*>().size();
        const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
        QList<HighscoreRow> expected;
        for (int game = 0; game < games; ++game) {
            f.click("btnGenerate");
            for (QPoint cell : f.findWordPath())
                f.clickCell(cell);
            f.click("Button1");
            f.clickCell({0, 0});
            f.click("Button1");  // too short
            f.click("btnShuffle");
            const QList<QPoint> path = f.findWordPath();
            for (QPoint cell : path)
                f.clickCell(cell);
            QTest::mouseDClick(f.grid(), Qt::LeftButton, {}, f.grid()->cellRect(path.last().x(), path.last().y()).center());
            QCOMPARE(f.child<QListWidget>("ListBox1")->count(), 2);

            const QString name = QStringLiteral("Player %1").arg(game);
            const QString score = f.text("lblScore").mid(7);
            const QString longest = f.text("lblLongestWord").mid(14);
            f.stopAndRecord(name);
            expected.append({score, name, longest});
            QVERIFY(!clock->isActive());
        }

        const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(ReadFile(f.store->activePath()));
        QCOMPARE(decoded.error, QString());
        // The table keeps rows in score-text order; equal scores in the order recorded.
        std::stable_sort(expected.begin(), expected.end(), [](const HighscoreRow& a, const HighscoreRow& b) {
            return QString::localeAwareCompare(a.score, b.score) < 0;
        });
        QCOMPARE(decoded.rows.size(), games);
        QCOMPARE(decoded.rows, expected);
        QCOMPARE(f.window->findChildren<QObject*>().size(), childrenBefore);
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
        QVERIFY(!clock->isActive());
    }

    // A session of 10,000 picks round four cells, then many words: the word and its walk keep every
    // pick, and what the word box keeps of them goes once the word does.
    void tenThousandPicks()
    {
        const int picks = 10000;
        WindowFixture f;
        f.click("btnGenerate");
        auto* word = f.child<QLineEdit>("txtWord");
        const QPoint start(5, 5);
        const QPoint round[] = {{6, 5}, {6, 6}, {5, 6}, {5, 5}};
        const Qt::Key keys[] = {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up};
        f.clickCell(start);
        QString expected = f.letter(start);
        QList<QPoint> walk{start};
        f.grid()->setFocus();
        for (int i = 0; i < picks; ++i) {
            QTest::keyClick(f.grid(), keys[i % 4]);
            expected += f.letter(round[i % 4]);
            walk << round[i % 4];
        }
        QCOMPARE(word->text(), expected);
        QCOMPARE(f.grid()->walk(), walk);

        // The box's undo steps are reachable only once it is writable: looked at that way.
        const auto undoSteps = [word] {
            word->setReadOnly(false);
            const bool any = word->isUndoAvailable();
            word->setReadOnly(true);
            return any;
        };
        f.click("Button1");  // refused: no such word
        QCOMPARE(word->text(), QString());
        QVERIFY(f.grid()->walk().isEmpty());
        // Regression: emptied with clear(), the box kept every letter ever picked as steps to undo.
        QVERIFY(!undoSteps());
        for (int i = 0; i < 100; ++i) {
            const QList<QPoint> path = f.findWordPath();
            for (QPoint cell : path)
                f.clickCell(cell);
            f.click("Button1");
        }
        QCOMPARE(f.child<QListWidget>("ListBox1")->count(), 100);
        QVERIFY(!undoSteps());
    }
};

QTEST_MAIN(TestSoak)
#include "test_soak.moc"
