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

namespace {

// Reads the saver's output up to a line that holds @p line.
bool waitForLine(QProcess& saver, const QByteArray& line)
{
    for (;;) {
        while (saver.canReadLine()) {
            if (saver.readLine().trimmed() == line)
                return true;
        }
        if (!saver.waitForReadyRead(30000))
            return false;
    }
}

}  // namespace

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
        QCOMPARE(store.save({SaveTable('B', rows), {}}), QString());
        QCOMPARE(store.save({SaveTable('A', rows), SaveTable('B', rows)}), QString());
        const QByteArray a = HighscoreFormat::Encode(SaveTable('A', rows));
        const QByteArray b = HighscoreFormat::Encode(SaveTable('B', rows));

        int mixed = 0;
        int sawA = 0;
        int sawB = 0;
        qint64 longest = 0;
        for (int run = 0; run < runs; ++run) {
            QProcess saver;
            saver.start(QStringLiteral(HIGHSCORE_SAVER), {path, QString::number(rows)});
            // Kills are spread over two saves' time as the saver takes it now, however
            // fast this build and however busy the machine: a window measured once
            // could shrink below one save and leave the same table every time.
            QElapsedTimer timer;
            QVERIFY2(waitForLine(saver, "saved"), saver.readAllStandardError().constData());
            timer.start();
            QVERIFY2(waitForLine(saver, "saved"), saver.readAllStandardError().constData());
            const qint64 window = std::max<qint64>(2, 2 * timer.elapsed());
            longest = std::max(longest, window);
            QTest::qSleep(int(QRandomGenerator::global()->bounded(window)));
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished(10000));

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
        qInfo("%d kills, each within two saves (%lld ms at most): %d left table A, %d table B, %d anything else",
              runs, longest, sawA, sawB, mixed);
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
