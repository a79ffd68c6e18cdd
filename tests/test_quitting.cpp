// The game's executable asked to quit by a signal: with something other than
// settings at the settings path, and stuck where its event loop never runs.
#include "quitsignals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QByteArray notRead = "was not read as settings";
const QByteArray ended = "did not close in time";

// What is at a path, told without opening it: enough to see that it was left alone.
QString describe(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget() + QStringLiteral(" (")
            + describe(QFileInfo(path).symLinkTarget()) + u')';
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("FIFO");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    if (S_ISCHR(info.st_mode))
        return QStringLiteral("character device %1,%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    return QStringLiteral("file of %1 bytes, %2")
        .arg(info.st_size)
        .arg(QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// One run of the game with a home of its own.
class Game {
public:
    Game()
    {
        QDir().mkpath(home.filePath("runtime"));
        QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
        environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setReadChannel(QProcess::StandardError);
    }

    ~Game()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    [[nodiscard]] QString settings() const { return home.filePath("config/Pellory/Tarnwick.conf"); }

    // Opening the settings file blocks for good after @p opens went through.
    void hangOpeningSettings(int opens)
    {
        environment.insert("LD_PRELOAD", HANGOPEN);
        environment.insert("HANG_OPEN_PATH", settings());
        environment.insert("HANG_OPEN_SKIP", QString::number(opens));
        // A sanitizer build's runtime would refuse to start behind a preloaded library.
        const QString asan = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    }

    void start()
    {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TARNWICK_EXECUTABLE), {});
    }

    // True once the game has written @p text to standard error.
    bool said(const QByteArray& text)
    {
        QElapsedTimer waited;
        waited.start();
        while (!(err += process.readAllStandardError()).contains(text)) {
            if (waited.hasExpired(60000) || (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning))
                return false;
        }
        return true;
    }

    void signal(int number) { ::kill(pid_t(process.processId()), number); }

    // A hang check: the game must have ended long before this.
    bool ends()
    {
        const bool finished = process.waitForFinished(60000);
        err += process.readAllStandardError();
        return finished;
    }

    QTemporaryDir home;
    QProcessEnvironment environment;
    QProcess process;
    QByteArray err;
};

}  // namespace

class TestQuitting : public QObject {
    Q_OBJECT

private slots:
    // Fault guarded: settings that were no file (a FIFO) froze the start and SIGTERM then went
    // unheard; a huge file was read whole; closing turned a device behind a link into a file.
    void settingsPathNotSettings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("quits");
        const QList<int> term{SIGTERM};
        QTest::newRow("FIFO") << "fifo" << term;
        // systemd ends a session so: one request to close in order, not a second one to end at once.
        QTest::newRow("FIFO, SIGTERM and SIGHUP at once (a logout)") << "fifo" << QList<int>{SIGTERM, SIGHUP};
        QTest::newRow("link to a character device") << "device" << term;
        QTest::newRow("folder") << "folder" << term;
        QTest::newRow("link to nothing") << "dangling" << term;
        QTest::newRow("file of 2 MiB") << "oversized" << QList<int>{SIGINT};
    }

    void settingsPathNotSettings()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, quits);
        Game game;
        const QString path = game.settings();
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray native = QFile::encodeName(path);
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == u"device") {
            // A private copy of /dev/null: never the system's own, in case it were replaced.
            const QString device = game.home.filePath("null");
            if (::geteuid() != 0 || ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("making a device needs root");
            QVERIFY(QFile::link(device, path));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"dangling") {
            QVERIFY(QFile::link(game.home.filePath("gone/Tarnwick.conf"), path));
        } else {
            writeFile(path, "[General]\nchkSound.Checked=false\n;" + QByteArray(2 * 1024 * 1024, 'x') + '\n');
        }
        const QString before = describe(path);

        game.start();
        QVERIFY2(game.said(notRead), game.err.constData());
        QVERIFY2(game.err.contains(QFile::encodeName(QDir::toNativeSeparators(path))), game.err.constData());
        for (const int number : quits)
            game.signal(number);
        QVERIFY(game.ends());
        QCOMPARE(game.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process.exitCode(), 0);
        QCOMPARE(describe(path), before);
    }

    // Fault guarded: a game stuck outside its event loop (here in open(), as on a FIFO or a hung
    // disk) only saw its self-pipe and ignored SIGTERM for good.
    void stuckGameEndsOnSignal_data()
    {
        QTest::addColumn<int>("opens");  // of the settings file that go through before one hangs
        QTest::newRow("stuck before the close began") << 0;
        QTest::newRow("stuck in the close") << 1;
    }

    void stuckGameEndsOnSignal()
    {
        QFETCH(int, opens);
        Game game;
        writeFile(game.settings(), "[General]\nchkSound.Checked=false\n");
        game.hangOpeningSettings(opens);
        game.start();
        QVERIFY2(game.said(opens == 0 ? "hangopen: blocked on" : "hangopen: opened"), game.err.constData());
        game.signal(SIGTERM);
        if (opens > 0)
            QVERIFY2(game.said("hangopen: blocked on"), game.err.constData());
        QVERIFY2(game.ends(), "the game ignored SIGTERM");
        QCOMPARE(game.process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(game.process.exitCode(), SIGTERM);
        QVERIFY2(game.err.contains(ended), game.err.constData());
    }

    // Fault guarded: with the close stuck, a second SIGTERM waited for the deadline like the first.
    void secondSignalEndsAtOnce()
    {
        Game game;
        writeFile(game.settings(), "[General]\nchkSound.Checked=false\n");
        game.hangOpeningSettings(1);
        game.start();
        QVERIFY2(game.said("hangopen: opened"), game.err.constData());
        QElapsedTimer sinceFirst;
        game.signal(SIGTERM);
        sinceFirst.start();
        QVERIFY2(game.said("hangopen: blocked on"), game.err.constData());
        // Past the moment in which a repeat counts as the same request.
        QThread::msleep(ulong(qMax<qint64>(0, QuitDeadlines::kRepeatMs + 500 - sinceFirst.elapsed())));
        game.signal(SIGTERM);
        QVERIFY2(game.ends(), "the game ignored SIGTERM");
        QCOMPARE(game.process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(game.process.exitCode(), SIGTERM);
        QVERIFY2(!game.err.contains(ended), game.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestQuitting)
#include "test_quitting.moc"
