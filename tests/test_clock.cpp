#include "game.h"

#include <QTest>

using namespace tarnwick;

class TestClock : public QObject {
    Q_OBJECT

private slots:
    void face_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("full") << 300 << "5:00" << false;
        QTest::newRow("first tick") << 299 << "4:59" << false;
        QTest::newRow("padded seconds") << 65 << "1:05" << false;
        QTest::newRow("a minute") << 60 << "1:00" << false;
        QTest::newRow("half a minute is not red") << 30 << "0:30" << false;
        QTest::newRow("red from 0:29") << 29 << "0:29" << true;
        QTest::newRow("red under ten") << 9 << "0:09" << true;
        QTest::newRow("zero") << 0 << "0:00" << true;
        QTest::newRow("1:29 is not red") << 89 << "1:29" << false;
    }

    void face()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QFETCH(bool, red);
        const ClockFace f = FaceFor(seconds);
        QCOMPARE(QString::fromStdString(f.text), text);
        QCOMPARE(f.red, red);
    }

    void threeHundredTicksEndTheGame()
    {
        RandomEngine random(1);
        Game game;
        game.Generate(random);
        for (int i = 1; i < kGameSeconds; ++i)
            QVERIFY2(!game.Tick(), qPrintable(QString::number(i)));
        QVERIFY(game.Tick());
        QCOMPARE(game.SecondsLeft(), 0);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "test_clock.moc"
