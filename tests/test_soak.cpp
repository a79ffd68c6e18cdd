#include "highscorefile.h"
#include "testsupport.h"

#include <QFile>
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
};

QTEST_MAIN(TestSoak)
#include "test_soak.moc"
