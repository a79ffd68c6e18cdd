#include "highscorestore.h"
#include "savetables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// A process killed while it writes the table must leave the old table or the new, never a mix or nothing.
class TestSaveCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWhileSaving()
    {
        const int rows = 20000;
        const int runs = 100;
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        HighscoreStore store(path, QString());
        // Kills are spread over a few saves' time, however fast this build saves.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(store.save({SaveTable('B', rows), {}}), QString());
        QCOMPARE(store.save({SaveTable('A', rows), SaveTable('B', rows)}), QString());
        int window = int(std::max<qint64>(4, timer.elapsed() * 2));
        const QByteArray a = HighscoreFormat::Encode(SaveTable('A', rows));
        const QByteArray b = HighscoreFormat::Encode(SaveTable('B', rows));

        int mixed = 0;
        int sawA = 0;
        int sawB = 0;
        int unsaved = 0;
        for (int run = 0; run < runs; ++run) {
            QProcess saver;
            saver.start(QStringLiteral(HIGHSCORE_SAVER), {path, QString::number(rows)});
            QVERIFY(saver.waitForReadyRead(10000));
            // Somewhere in the middle of some write.
            QTest::qSleep(int(QRandomGenerator::global()->bounded(window)));
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished(10000));
            // About half the kills come before a first save. Ten in a row say the machine
            // grew busier since the window was measured: then every kill would leave the
            // same table, with nothing wrong.
            unsaved = saver.readAllStandardOutput().contains("saved") ? 0 : unsaved + 1;
            if (unsaved == 10) {
                window = std::min(window * 2, 20000);
                unsaved = 0;
            }

            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), "the table vanished");
            const QByteArray bytes = file.readAll();
            if (bytes == a)
                ++sawA;
            else if (bytes == b)
                ++sawB;
            else
                ++mixed;
        }
        qInfo("%d kills within %d ms at last: %d left table A, %d table B, %d anything else", runs, window, sawA,
              sawB, mixed);
        QCOMPARE(mixed, 0);
        QVERIFY(sawA > 0 && sawB > 0);  // the kills did land at different points
        // What a kill leaves behind is only QSaveFile's unfinished temporary files.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        for (const QString& name : left)
            QVERIFY2(name == u"tarnwick.high" || name.startsWith(u"tarnwick.high."), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestSaveCrash)
#include "test_savecrash.moc"
