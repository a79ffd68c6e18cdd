// The table and the settings against a hostile machine: a full disk, a second
// running copy, odd things at the table's path, a signal to end the game.
// Each case runs the other side as a real process (tarnwick_peer).
#include "formstorage.h"
#include "highscorestore.h"
#include "testsupport.h"
#include "uHighscore.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <linux/capability.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QList<HighscoreRow> someRows(int count)
{
    QList<HighscoreRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString::number(i * 10), QStringLiteral("Player %1").arg(i), QStringLiteral("HOUSE")});
    std::stable_sort(rows.begin(), rows.end(), HighscoreBefore);
    return rows;
}

QList<HighscoreRow> rowsIn(const QString& path)
{
    const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(ReadFile(path));
    if (!decoded.error.isEmpty())
        qWarning("%s: %s", qPrintable(path), qPrintable(decoded.error));
    return decoded.rows;
}

// Runs the peer to its end; its output, or a failure of the test.
QString runPeer(const QStringList& args, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess peer;
    peer.setProcessEnvironment(environment);
    peer.start(QStringLiteral(TARNWICK_PEER), args);
    if (!peer.waitForFinished(60000) || peer.exitStatus() != QProcess::NormalExit)
        qWarning("peer %s did not end well", qPrintable(args.join(' ')));
    return QString::fromLocal8Bit(peer.readAllStandardOutput()).trimmed();
}

QProcessEnvironment settingsIn(const QString& folder)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PEER_SETTINGS", folder);
    return environment;
}

// A peer whose journal of pending rows, and per-user table when given, are the test's own.
QProcessEnvironment peerEnvironment(const QString& journal, const QString& fallback = QString())
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PEER_JOURNAL", journal);
    if (!fallback.isEmpty())
        environment.insert("PEER_FALLBACK", fallback);
    return environment;
}

// Starts the peer and waits until it says it is ready.
bool startPeer(QProcess& peer, const QStringList& args,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    peer.setProcessEnvironment(environment);
    peer.start(QStringLiteral(TARNWICK_PEER), args);
    while (peer.waitForReadyRead(30000)) {
        if (peer.readAllStandardOutput().contains("ready"))
            return true;
    }
    return false;
}

// Whether the journal of pending rows at @p journal holds anything on disk: the journal or an entry beside it.
bool journalHoldsRows(const QString& journal)
{
    const QFileInfo info(journal);
    QStringList files = QDir(info.absolutePath()).entryList({info.fileName() + "*"}, QDir::Files);
    files.removeIf([](const QString& name) { return name.endsWith(".lock"); });
    return !files.isEmpty();
}

// Waits until process @p pid is stopped (state T), as a copy stopped by SIGSTOP is.
bool waitUntilStopped(qint64 pid)
{
    for (int waited = 0; waited < 10000; waited += 10) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close >= 0 && line.mid(close + 2, 1) == "T")
                return true;
        }
        QTest::qWait(10);
    }
    return false;
}

// Root reads any file; without these two capabilities this thread meets file
// permissions as any player does. They come back when the object goes.
class AsAPlayer {
public:
    AsAPlayer()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~AsAPlayer()
    {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    AsAPlayer(const AsAPlayer&) = delete;
    AsAPlayer& operator=(const AsAPlayer&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

}  // namespace

class TestRobustness : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }

    // Fault guarded: on a full disk Qt's buffered save committed a short or
    // empty file over a good table, and said nothing.
    void fullDiskKeepsTheTable_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("no space at all") << 0;
        QTest::newRow("one page free") << 4096;
    }

    void fullDiskKeepsTheTable()
    {
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        const QByteArray before = HighscoreFormat::Encode(someRows(404));
        QVERIFY(before.size() > limit);
        WriteFile(path, before);
        const QString message = runPeer({"limited", path, QString::number(limit)}, peerEnvironment(dir.filePath("pending")));
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QCOMPARE(ReadFile(path), before);
    }

    // Fault guarded: the settings file was emptied the same way.
    void fullDiskKeepsTheSettings_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("no space at all") << 0;
        QTest::newRow("one page free") << 4096;
    }

    void fullDiskKeepsTheSettings()
    {
        QFETCH(int, limit);
        QTemporaryDir dir;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PEER_SETTINGS", dir.path());
        QCOMPARE(runPeer({"settings", "100000", "Old"}, environment), QStringLiteral("saved"));
        const QString conf = dir.filePath("Pellory/Tarnwick.ini");
        const QByteArray before = ReadFile(conf);
        QVERIFY(before.contains("Old"));
        const QString message = runPeer({"settings", QString::number(limit), QString(12000, u'N')}, environment);
        QCOMPARE(ReadFile(conf), before);
        QVERIFY2(message.contains(QDir::toNativeSeparators(conf)), qPrintable(message));
        QCOMPARE(QDir(dir.filePath("Pellory")).entryList(QDir::Files), QStringList{"Tarnwick.ini"});
    }

    // The same on a real full file system, where the tests may mount one.
    void realFullDisk_data()
    {
        QTest::addColumn<int>("free");
        QTest::newRow("no space at all") << 0;
        QTest::newRow("one page free") << 4096;
    }

    void realFullDisk()
    {
        QFETCH(int, free);
        QTemporaryDir dir;
        const QString mount = dir.filePath("full");
        QVERIFY(QDir().mkpath(mount));
        if (::geteuid() != 0 || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mount}) != 0)
            QSKIP("no tmpfs can be mounted here (needs root)");
        const auto unmount = qScopeGuard([&mount] { QProcess::execute("umount", {mount}); });

        const QString path = mount + "/tarnwick.high";
        const QByteArray table = HighscoreFormat::Encode(someRows(404));
        WriteFile(path, table);
        QCOMPARE(runPeer({"settings", "100000", "Old"}, settingsIn(mount + "/settings")), QStringLiteral("saved"));
        const QString conf = mount + "/settings/Pellory/Tarnwick.ini";
        const QByteArray settings = ReadFile(conf);
        // Fill the disk, then give back what the case leaves free.
        const QString filler = mount + "/filler";
        {
            QFile fill(filler);
            QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (fill.write(block) == block.size()) {
            }
            QVERIFY(fill.resize(std::max<qint64>(0, fill.size() - free)));
        }

        HighscoreStore store(path, QString(), 5000, dir.filePath("pending"));
        const QString message = store.save({someRows(40), {}});
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QCOMPARE(ReadFile(path), table);
        const QString settingsMessage = runPeer({"settings", "100000", QString(12000, u'N')}, settingsIn(mount + "/settings"));
        QCOMPARE(ReadFile(conf), settings);
        QVERIFY2(settingsMessage.contains(conf), qPrintable(settingsMessage));
        qInfo("%d bytes free: table %lld bytes before and after, settings %lld bytes before and after", free,
              qint64(table.size()), qint64(settings.size()));
    }

    // Fault guarded: each copy wrote back the table it had read, losing the other's rows.
    void twoCopiesRecordingKeepEveryRow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        QProcess a;
        QProcess b;
        for (auto [peer, tag] : {std::pair{&a, "A"}, std::pair{&b, "B"}})
            peer->start(QStringLiteral(TARNWICK_PEER), {"record", path, "50", tag});
        for (QProcess* peer : {&a, &b}) {
            QVERIFY(peer->waitForFinished(60000));
            QCOMPARE(peer->readAllStandardOutput().trimmed(), QByteArray("saved"));
        }
        const QList<HighscoreRow> rows = rowsIn(path);
        QCOMPARE(rows.size(), 100);
        for (const char* tag : {"A", "B"}) {
            for (int i = 0; i < 50; ++i)
                QVERIFY(rows.contains(HighscoreRow{QString::number(i), tag + QString::number(i), "WORD"}));
        }
        QVERIFY(!QFileInfo::exists(path + ".lock"));
    }

    // Fault guarded: the lock was made beside a symbolic link while the file it names was written, so a
    // copy saving through that file's own path never met it, and the slow copy's rename lost the other's row.
    void aLinkedTableIsLockedWhereItIsWritten()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("A")) && QDir().mkpath(dir.filePath("B")));
        const QString target = dir.filePath("B/tarnwick.high");
        const QString link = dir.filePath("A/tarnwick.high");
        WriteFile(target, HighscoreFormat::Encode(someRows(2)));
        QVERIFY(QFile::link("../B/tarnwick.high", link));

        // Copy A, through the link, on a disk slow to rename its new table into place.
        QProcessEnvironment slow = peerEnvironment(dir.filePath("journal A"));
        slow.insert("LD_PRELOAD", QStringLiteral(SLOW_RENAME));
        slow.insert("SLOW_RENAME_SUFFIX", "/B/tarnwick.high");
        slow.insert("SLOW_RENAME_MS", "3000");
        slow.insert("ASAN_OPTIONS", slow.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        QProcess a;
        a.setProcessEnvironment(slow);
        a.setProcessChannelMode(QProcess::MergedChannels);
        a.start(QStringLiteral(TARNWICK_PEER), {"record", link, "1", "A"});
        QByteArray said;
        while (!said.contains("renaming") && a.waitForReadyRead(30000))
            said += a.readAll();
        QVERIFY2(said.contains("renaming"), said.constData());

        // Copy B, through the file's own path, meanwhile.
        QCOMPARE(runPeer({"record", target, "1", "B"}, peerEnvironment(dir.filePath("journal B"))), QStringLiteral("saved"));
        QVERIFY(a.waitForFinished(30000));
        said += a.readAll();
        QVERIFY2(said.contains("saved"), said.constData());
        const QList<HighscoreRow> rows = rowsIn(target);
        QVERIFY(rows.contains(HighscoreRow{"0", "A0", "WORD"}));
        QVERIFY(rows.contains(HighscoreRow{"0", "B0", "WORD"}));
        QCOMPARE(rows.size(), 4);
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // Fault guarded: two folders sharing one table by a hard link each ended with only their own rows.
    void aHardLinkedTableStaysOne()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath("A/tarnwick.high");
        const QString second = dir.filePath("B/tarnwick.high");
        WriteFile(first, HighscoreFormat::Encode(someRows(2)));
        QVERIFY(QDir().mkpath(dir.filePath("B")));
        QCOMPARE(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);
        QProcess a;
        QProcess b;
        a.setProcessEnvironment(peerEnvironment(dir.filePath("journal A")));
        b.setProcessEnvironment(peerEnvironment(dir.filePath("journal B")));
        a.start(QStringLiteral(TARNWICK_PEER), {"record", first, "20", "A"});
        b.start(QStringLiteral(TARNWICK_PEER), {"record", second, "20", "B"});
        for (QProcess* peer : {&a, &b}) {
            QVERIFY(peer->waitForFinished(60000));
            QCOMPARE(peer->readAllStandardOutput().trimmed(), QByteArray("saved"));
        }
        struct stat one {};
        struct stat other {};
        QCOMPARE(::stat(QFile::encodeName(first).constData(), &one), 0);
        QCOMPARE(::stat(QFile::encodeName(second).constData(), &other), 0);
        QCOMPARE(one.st_ino, other.st_ino);
        QCOMPARE(one.st_nlink, nlink_t(2));
        QCOMPARE(rowsIn(first).size(), 42);
        QVERIFY(!QFileInfo::exists(first + ".rewriting") && !QFileInfo::exists(second + ".rewriting"));
    }

    // Fault guarded: a copy that had to quit while another held the lock (a signal at the name
    // prompt, a kill while it waited) lost its new row without a word.
    // Fault guarded: with the holder stopped (SIGSTOP) holding the journal's lock too, the row
    // could not reach the journal, and SIGTERM ended the game after 10 s, status 0, row lost, nothing said.
    void rowsWaitingForALockOutliveTheGame_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("stopped");  // the holder is stopped, with the journal's lock too
        QTest::newRow("SIGTERM at the name prompt") << int(SIGTERM) << false;
        QTest::newRow("SIGKILL while waiting for the lock") << int(SIGKILL) << false;
        QTest::newRow("SIGTERM at the name prompt, the holder stopped") << int(SIGTERM) << true;
        QTest::newRow("SIGKILL while waiting for the lock, the holder stopped") << int(SIGKILL) << true;
    }

    void rowsWaitingForALockOutliveTheGame()
    {
        QFETCH(int, signal);
        QFETCH(bool, stopped);
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        const QString journal = dir.filePath("user/tarnwick.pending");
        WriteFile(path, HighscoreFormat::Encode(someRows(2)));
        QProcess holder;
        if (stopped) {
            QVERIFY(startPeer(holder, {"stopped", path, journal}));
            QVERIFY(waitUntilStopped(holder.processId()));
        } else {
            QVERIFY(startPeer(holder, {"hold", path}));
        }
        const auto goOn = qScopeGuard([&holder] { ::kill(pid_t(holder.processId()), SIGCONT); });
        QProcessEnvironment environment = peerEnvironment(journal);
        environment.insert("PEER_SETTINGS", dir.filePath("settings"));
        QProcess game;
        HighscoreRow row;
        if (signal == SIGTERM) {
            row = {"0", "Zed", ""};
            QVERIFY(startPeer(game, {"game", "prompt", path}, environment));
        } else {
            row = {"0", "Kay0", "WORD"};
            game.setProcessEnvironment(environment);
            game.start(QStringLiteral(TARNWICK_PEER), {"record", path, "1", "Kay"});
            // The row is on disk before the save waits for the lock.
            for (int waited = 0; !journalHoldsRows(journal) && waited < 30000; waited += 10)
                QTest::qWait(10);
            QVERIFY(journalHoldsRows(journal));
        }
        QElapsedTimer ending;
        ending.start();
        ::kill(pid_t(game.processId()), signal);
        QVERIFY(game.waitForFinished(30000));
        qInfo("the game ended %lld ms after the signal", ending.elapsed());
        if (signal == SIGTERM) {
            QCOMPARE(game.exitStatus(), QProcess::NormalExit);
            QCOMPARE(game.exitCode(), 0);
            const QString said = QString::fromLocal8Bit(game.readAllStandardError());
            QVERIFY2(said.contains(QDir::toNativeSeparators(journal)), qPrintable(said));
        }
        QCOMPARE(rowsIn(path).size(), 2);  // the lock was held throughout
        ::kill(pid_t(holder.processId()), SIGCONT);
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));

        HighscoreStore next(path, QString(), 5000, journal);
        const HighscoreStore::Loaded loaded = next.load();
        QVERIFY2(loaded.problem.contains(QDir::toNativeSeparators(journal)), qPrintable(loaded.problem));
        QVERIFY(loaded.rows.contains(row));
        QVERIFY(rowsIn(path).contains(row));
        QCOMPARE(rowsIn(path).size(), 3);
        QCOMPARE(loaded.tone, HighscoreStore::Tone::Information);
        QVERIFY(!journalHoldsRows(journal));
    }

    // Fault guarded: a copy stopped (SIGSTOP) holding the table's and the journal's locks froze the
    // other's window for 10 s at a save, was called nothing but "another Tarnwick", and cost the row.
    // Fault guarded: a save waited out its whole lock wait for a stopped holder instead of giving up on it.
    void aStoppedHolderIsToldAndNothingFreezes_data()
    {
        QTest::addColumn<bool>("table");  // the table's lock is held too
        QTest::newRow("the table's lock and the journal's") << true;
        QTest::newRow("the journal's lock only") << false;
    }

    void aStoppedHolderIsToldAndNothingFreezes()
    {
        QFETCH(bool, table);
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        const QString journal = dir.filePath("user/tarnwick.pending");
        WriteFile(path, HighscoreFormat::Encode(someRows(2)));
        QProcess holder;
        QVERIFY(startPeer(holder, {"stopped", table ? path : QStringLiteral("-"), journal}));
        const auto goOn = qScopeGuard([&holder] { ::kill(pid_t(holder.processId()), SIGCONT); });
        QVERIFY(waitUntilStopped(holder.processId()));

        HighscoreStore store(path, QString(), 30000, journal);
        int turns = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout, this, [&turns] { ++turns; });
        ticking.start(10);
        // Long after a save gives up on a stopped holder, and long before its 30 s wait ends, the holder goes
        // on and lets go: a save still waiting then takes the lock and saves, as one given up never does.
        QTimer goingOn;
        goingOn.setSingleShot(true);
        connect(&goingOn, &QTimer::timeout, this, [&holder] {
            ::kill(pid_t(holder.processId()), SIGCONT);
            holder.closeWriteChannel();
        });
        goingOn.start(8000);
        const HighscoreRow row{"30", "Bo", "CAT"};
        QElapsedTimer took;
        took.start();
        const QString message = store.save({{row}, {}});
        ticking.stop();
        goingOn.stop();
        qInfo("the save returned after %lld ms (it may wait 30 s), the event loop turned %d times meanwhile",
              took.elapsed(), turns);
        // The event loop kept turning while the save waited, and the wait ended long before its 30 s.
        QVERIFY2(turns >= 10, qPrintable(QString::number(turns)));
        QVERIFY2(!message.isEmpty() && !rowsIn(path).contains(row),
                 "the save waited for the stopped holder until it went on, then saved");
        const QString holderSaid = QStringLiteral("another copy of Tarnwick (process %1), which is stopped").arg(holder.processId());
        QVERIFY2(message.contains(holderSaid), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(journal)), qPrintable(message));
        QCOMPARE(store.lastTone(), HighscoreStore::Tone::Warning);
        QVERIFY(!store.hasPending());  // on disk, though the journal's lock is held
        QVERIFY(store.hasJournalled());
        QVERIFY(journalHoldsRows(journal));
        QCOMPARE(rowsIn(path).size(), 2);

        // Once the stopped copy goes on and lets go, the row arrives with the next save.
        ::kill(pid_t(holder.processId()), SIGCONT);
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(store.save({}), QString());
        QVERIFY(rowsIn(path).contains(row));
        QCOMPARE(rowsIn(path).size(), 3);
        QVERIFY(!journalHoldsRows(journal));
    }

    // Fault guarded: a FIFO at the lock's path froze the game for good and a link to /dev/zero spun, both
    // deaf to SIGTERM; a folder or a dangling link passed for another Tarnwick's lock and the rows were lost
    // at quit; an empty or garbage lock cost a 5 s freeze at each save.
    void somethingElseAtTheLockPath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("isAFile");  // then it is a lock left over, cleared and taken
        QTest::newRow("fifo") << "fifo" << false;
        QTest::newRow("link to /dev/zero") << "device" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("dangling link") << "dangling" << false;
        QTest::newRow("empty file") << "empty" << true;
        QTest::newRow("garbage") << "garbage" << true;
    }

    void somethingElseAtTheLockPath()
    {
        QFETCH(QString, kind);
        QFETCH(bool, isAFile);
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        const QString lock = path + ".lock";
        const QString journal = dir.filePath("user/tarnwick.pending");
        WriteFile(path, HighscoreFormat::Encode(someRows(2)));
        const auto putThere = [&] {
            const QByteArray native = QFile::encodeName(lock);
            if (kind == u"fifo")
                return ::mkfifo(native.constData(), 0600) == 0;
            if (kind == u"device")
                return QFile::link("/dev/zero", lock);
            if (kind == u"folder")
                return QDir().mkdir(lock);
            if (kind == u"dangling")
                return QFile::link(dir.filePath("nowhere/gone.lock"), lock);
            WriteFile(lock, kind == u"empty" ? QByteArray() : QByteArray("no lock\x01\xfe\n", 10));
            return true;
        };
        QVERIFY(putThere());

        QElapsedTimer took;
        took.start();
        const QString message = runPeer({"save", path, "Sam"}, peerEnvironment(journal));
        qInfo("%s: the save returned after %lld ms (with the process's start): %s", qPrintable(kind),
              took.elapsed(), qPrintable(message));
        QVERIFY2(!message.contains("locked") && !message.contains("another Tarnwick"), qPrintable(message));

        // A game recording a row there ends on a quit signal.
        if (isAFile)
            QVERIFY(putThere());
        QProcessEnvironment environment = peerEnvironment(journal);
        environment.insert("PEER_SETTINGS", dir.filePath("settings"));
        QProcess game;
        QVERIFY(startPeer(game, {"game", "prompt", path}, environment));
        ::kill(pid_t(game.processId()), SIGTERM);
        QVERIFY(game.waitForFinished(30000));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 0);

        if (isAFile) {
            QCOMPARE(message, QStringLiteral("saved"));
        } else {
            QVERIFY2(message.contains(QDir::toNativeSeparators(lock)), qPrintable(message));
            QVERIFY2(message.contains(QDir::toNativeSeparators(journal)), qPrintable(message));
            QCOMPARE(rowsIn(path).size(), 2);
            QVERIFY(QFileInfo(lock).isSymLink() || QFileInfo::exists(lock));  // not ours to remove
            // Once it is gone, the next start puts the rows in.
            QVERIFY(kind == u"folder" ? QDir().rmdir(lock) : QFile::remove(lock));
            HighscoreStore(path, QString(), 5000, journal).load();
        }
        const QList<HighscoreRow> rows = rowsIn(path);
        QVERIFY(rows.contains(HighscoreRow{"30", "Sam", "CAT"}));
        QVERIFY(rows.contains(HighscoreRow{"0", "Zed", ""}));
        QCOMPARE(rows.size(), 4);
    }

    // Fault guarded: a save that set a damaged table aside and found its own rows already put in by
    // another copy wrote nothing, leaving no table: the rows still readable were only in the .bad copy.
    void aDamagedTableSetAsideIsReplacedEvenWithNothingNew()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        const QString journal = dir.filePath("user/tarnwick.pending");
        QProcess holder;
        QVERIFY(startPeer(holder, {"hold", path}));
        HighscoreStore first(path, QString(), 100, journal);
        QVERIFY(first.save({{{"30", "Bo", "CAT"}}, {}}).contains("locked"));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        HighscoreStore second(path, QString(), 100, journal);
        QCOMPARE(second.save({{{"60", "Cy", "CATS"}}, {}}), QString());  // and puts the first one's row in
        QCOMPARE(rowsIn(path).size(), 2);
        const QByteArray cut = ReadFile(path).chopped(4);
        WriteFile(path, cut);

        QVERIFY(first.hasJournalled());
        first.save({});
        QCOMPARE(ReadFile(path + ".bad"), cut);
        QCOMPARE(rowsIn(path).size(), 2);
    }

    // Fault guarded: only looking at the table wrote it, so a held lock kept the player waiting and
    // a lock that could not be made moved the table to the per-user file for good.
    void lookingAtTheTableWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        const QByteArray table = HighscoreFormat::Encode(someRows(3));
        WriteFile(path, table);
        QProcess holder;
        QVERIFY(startPeer(holder, {"hold", path}));
        HighscoreStore store(path, dir.filePath("user/tarnwick.high"), 5000, dir.filePath("user/tarnwick.pending"));
        QCOMPARE(store.load().rows.size(), 3);
        QCOMPARE(store.save({}), QString());
        QCOMPARE(store.save({}, true), QString());
        QVERIFY(!QFileInfo::exists(dir.filePath("user")));
        QCOMPARE(ReadFile(path), table);
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
    }

    // Fault guarded: a full disk moved the table to the per-user file for good, and the table
    // beside the game, the one other players share, never got a row again.
    void aFullDiskOnlyDelaysTheRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        const QString fallback = dir.filePath("user/tarnwick.high");
        const QString journal = dir.filePath("user/tarnwick.pending");
        const QByteArray table = HighscoreFormat::Encode(someRows(404));
        WriteFile(path, table);
        const QString message = runPeer({"limited", path, "4096"}, peerEnvironment(journal, fallback));
        QVERIFY2(message.contains(QDir::toNativeSeparators(journal)), qPrintable(message));
        QCOMPARE(ReadFile(path), table);
        QVERIFY(!QFileInfo::exists(fallback));

        // Space again: the next start's first look puts the row where it belongs.
        HighscoreStore next(path, fallback, 5000, journal);
        QCOMPARE(next.activePath(), path);
        const HighscoreStore::Loaded loaded = next.load();
        QVERIFY2(loaded.problem.contains(QDir::toNativeSeparators(journal)), qPrintable(loaded.problem));
        QCOMPARE(loaded.rows.size(), 405);
        QCOMPARE(rowsIn(path).size(), 405);
        QVERIFY(rowsIn(path).contains(HighscoreRow{"30", "Limited", "CAT"}));
        QVERIFY(!QFileInfo::exists(fallback));
        QVERIFY(!QFileInfo::exists(journal));
        qInfo("full disk: table %lld bytes before and after the failed save; 405 rows after the next start, "
              "no per-user file", qint64(table.size()));
    }

    // Fault guarded: rows that went to the per-user file while the table's folder could not be written
    // stayed there, and the table beside the game never got a row again.
    void rowsKeptPerUserGoBack()
    {
        QTemporaryDir dir;
        const QString game = dir.filePath("game");
        const QString path = game + "/tarnwick.high";
        const QString fallback = dir.filePath("user/tarnwick.high");
        const QString journal = dir.filePath("user/tarnwick.pending");
        WriteFile(path, HighscoreFormat::Encode(someRows(3)));
        QVERIFY(QFile::setPermissions(game, QFile::ReadOwner | QFile::ExeOwner));
        const auto writable = [&game] {
            return QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        const auto restore = qScopeGuard(writable);
        {
            const AsAPlayer player;
            if (QFile probe(game + "/probe"); probe.open(QIODevice::WriteOnly))
                QSKIP("this process writes folders without write permission");
            HighscoreStore store(path, fallback, 1000, journal);
            QCOMPARE(store.activePath(), fallback);
            QCOMPARE(store.save({{{"30", "Bo", "CAT"}}, {}}), QString());
            QCOMPARE(rowsIn(fallback).size(), 4);
        }
        QVERIFY(writable());
        HighscoreStore later(path, fallback, 1000, journal);
        QCOMPARE(later.activePath(), path);
        const QString message = later.save({{{"60", "Cy", "CATS"}}, {}});
        QVERIFY2(message.contains(QDir::toNativeSeparators(fallback)) && message.contains("back in"), qPrintable(message));
        const QList<HighscoreRow> rows = rowsIn(path);
        QCOMPARE(rows.size(), 5);
        QVERIFY(rows.contains(HighscoreRow{"30", "Bo", "CAT"}));
        QVERIFY(!QFileInfo::exists(fallback));
    }

    // A per-user file of an earlier version says not which table it stood in for: it may be an
    // installed game's own table, so it is left as it is, and a table that can be written is used.
    void aPerUserFileOfAnEarlierVersionIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        const QString fallback = dir.filePath("user/tarnwick.high");
        const QByteArray earlier = HighscoreFormat::Encode(someRows(2));
        WriteFile(fallback, earlier);
        HighscoreStore store(path, fallback, 1000, dir.filePath("user/tarnwick.pending"));
        QCOMPARE(store.activePath(), path);
        QCOMPARE(store.save({{{"30", "Bo", "CAT"}}, {}}), QString());
        QCOMPARE(rowsIn(path), (QList<HighscoreRow>{{"30", "Bo", "CAT"}}));
        QCOMPARE(ReadFile(fallback), earlier);
    }

    // Fault guarded: a table only looked at, or cleared, wrote back over rows another copy saved meanwhile.
    void anOpenTableKeepsRowsSavedMeanwhile_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::newRow("looked at") << false;
        QTest::newRow("cleared") << true;
    }

    void anOpenTableKeepsRowsSavedMeanwhile()
    {
        QFETCH(bool, clear);
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        WriteFile(path, HighscoreFormat::Encode(someRows(3)));
        HighscoreStore store(path, QString());
        TfrmHighscore table(store, nullptr);
        table.AddEntry("70", "Mine", "TABLE");
        QCOMPARE(runPeer({"record", path, "1", "Other"}), QStringLiteral("saved"));
        if (clear)
            QTest::mouseClick(table.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        table.accept();
        const QList<HighscoreRow> rows = rowsIn(path);
        QVERIFY(rows.contains(HighscoreRow{"0", "Other0", "WORD"}));
        QCOMPARE(rows.size(), clear ? 1 : 5);
    }

    // Fault guarded: with a damaged file, one copy moved the other's good new table aside.
    void aDamagedFileIsSetAsideOnlyWhileDamaged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        WriteFile(path, "damaged");
        HighscoreStore first(path, QString());
        HighscoreStore second(path, QString());
        QVERIFY(!first.load().problem.isEmpty());
        QVERIFY(!second.load().problem.isEmpty());
        QCOMPARE(first.save({{{"30", "First", "CAT"}}, {}}), QString());
        QCOMPARE(second.save({{{"60", "Second", "CATS"}}, {}}), QString());
        QCOMPARE(ReadFile(path + ".bad"), QByteArray("damaged"));
        QVERIFY(!QFileInfo::exists(path + ".bad.2"));
        QCOMPARE(rowsIn(path).size(), 2);
    }

    void aStaleLockDoesNotBlock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        QProcess holder;
        QVERIFY(startPeer(holder, {"hold", path}));
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(QFileInfo::exists(path + ".lock"));
        HighscoreStore store(path, QString(), 30000);
        QCOMPARE(store.save({{{"30", "Bo", "CAT"}}, {}}), QString());
        QCOMPARE(rowsIn(path).size(), 1);
    }

    // Fault guarded: a copy killed between making its lock file and writing its id in it
    // left an empty lock that Qt took for a live one: every save for a minute said "locked".
    void aLockLeftEmpty_data()
    {
        QTest::addColumn<bool>("holderAlive");
        QTest::newRow("by a killed copy") << false;
        QTest::newRow("but held by a live copy") << true;
    }

    void aLockLeftEmpty()
    {
        QFETCH(bool, holderAlive);
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        QProcess holder;
        if (holderAlive)
            QVERIFY(startPeer(holder, {"hold", path}));
        QFile lock(path + ".lock");
        QVERIFY(lock.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
        lock.close();

        const QString journal = dir.filePath("user/tarnwick.pending");
        HighscoreStore store(path, QString(), 500, journal);
        const QString message = store.save({{{"30", "Bo", "CAT"}}, {}});
        if (holderAlive) {
            QVERIFY2(message.contains("locked"), qPrintable(message));
            QVERIFY(store.hasJournalled());
            QVERIFY(QFileInfo::exists(path + ".lock"));
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(10000));
            HighscoreStore(path, QString(), 500, journal).load();
            QCOMPARE(rowsIn(path).size(), 1);
        } else {
            QCOMPARE(message, QString());
            QCOMPARE(rowsIn(path).size(), 1);
        }
    }

    // Fault guarded: a lock left by a killed copy in a folder the player cannot write passed for
    // another copy's for ever; no save was ever made, not even to the per-user file.
    void aStaleLockInAFolderThePlayerCannotWrite()
    {
        QTemporaryDir dir;
        const QString game = dir.filePath("game");
        QVERIFY(QDir().mkdir(game));
        const QString path = game + "/tarnwick.high";
        const QString fallback = dir.filePath("user/tarnwick.high");
        WriteFile(path, HighscoreFormat::Encode(someRows(3)));
        QProcess holder;
        QVERIFY(startPeer(holder, {"hold", path}));
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(QFile::setPermissions(game, QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&game] { QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        const AsAPlayer player;
        if (QFile probe(game + "/probe"); probe.open(QIODevice::WriteOnly))
            QSKIP("this process writes folders without write permission");

        HighscoreStore store(path, fallback, 1000);
        QCOMPARE(store.save({{{"30", "Bo", "CAT"}}, {}}), QString());
        QVERIFY(!store.hasPending());
        QCOMPARE(rowsIn(fallback).size(), 4);
    }

    // A copy that keeps the lock: the player is told, and the rows wait for the next save.
    void aHeldLockKeepsTheRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        QProcess holder;
        QVERIFY(startPeer(holder, {"hold", path}));
        const QString journal = dir.filePath("user/tarnwick.pending");
        HighscoreStore store(path, QString(), 100, journal);
        const QString message = store.save({{{"30", "Bo", "CAT"}}, {}});
        QVERIFY2(message.contains("locked"), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(journal)), qPrintable(message));
        QVERIFY(!store.hasPending());  // on disk, in the journal
        QVERIFY(store.hasJournalled());
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(store.save({{{"60", "Cy", "CATS"}}, {}}), QString());
        QCOMPARE(rowsIn(path).size(), 2);
        QVERIFY(!store.hasJournalled());
        QVERIFY(!QFileInfo::exists(journal));
    }

    // Fault guarded: a FIFO froze the game in open(), a link to /dev/zero read until memory ran out.
    void oddThingsAtThePath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to a device") << "device";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("folder") << "folder";
        QTest::newRow("too large") << "large";
    }

    void oddThingsAtThePath()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        const QByteArray native = QFile::encodeName(path);
        if (kind == u"fifo")
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == u"device")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (kind == u"dangling")
            QVERIFY(QFile::link(dir.filePath("nowhere/gone.high"), path));
        else if (kind == u"folder")
            QVERIFY(QDir().mkdir(path));
        else
            WriteFile(path, QByteArray(HighscoreStore::kLargestFile + 1, 'x'));

        HighscoreStore store(path, QString());
        const HighscoreStore::Loaded loaded = store.load();
        QVERIFY(loaded.rows.isEmpty());
        QVERIFY2(loaded.problem.contains(".bad"), qPrintable(loaded.problem));
        QCOMPARE(store.save({{{"30", "Bo", "CAT"}}, {}}), QString());
        // The message's promise holds: whatever stood there is kept as .bad.
        const QFileInfo aside(path + ".bad");
        QVERIFY(aside.exists() || aside.isSymLink());
        QCOMPARE(rowsIn(path).size(), 1);
    }

    // Fault guarded: another player's table this player may not read was moved aside as damaged
    // and replaced by the new row alone; a damaged one in a read-only folder was promised a .bad copy never made.
    void aTableThatCannotBeReplacedIsLeftAlone_data()
    {
        QTest::addColumn<bool>("unreadable");  // else damaged, in a folder the player cannot write
        QTest::addColumn<bool>("perUser");
        QTest::newRow("unreadable, with a per-user file") << true << true;
        QTest::newRow("unreadable, the only file") << true << false;
        QTest::newRow("damaged in a read-only folder, with a per-user file") << false << true;
        QTest::newRow("damaged in a read-only folder, the only file") << false << false;
    }

    void aTableThatCannotBeReplacedIsLeftAlone()
    {
        QFETCH(bool, unreadable);
        QFETCH(bool, perUser);
        QTemporaryDir dir;
        const QString game = dir.filePath("game");
        QVERIFY(QDir().mkdir(game));
        const QString path = game + "/tarnwick.high";
        const QString fallback = perUser ? dir.filePath("user/tarnwick.high") : QString();
        QByteArray table = HighscoreFormat::Encode(someRows(20));
        if (!unreadable)
            table.chop(sizeof "end 20\n" - 1);
        WriteFile(path, table);
        const auto allow = [&] {
            return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)
                && QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        const auto restore = qScopeGuard(allow);
        if (unreadable)
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        else
            QVERIFY(QFile::setPermissions(game, QFile::ReadOwner | QFile::ExeOwner));
        const AsAPlayer player;
        if (unreadable ? QFile(path).open(QIODevice::ReadOnly) : QFile(game + "/probe").open(QIODevice::WriteOnly))
            QSKIP("this process ignores file permissions");

        HighscoreStore store(path, fallback, 5000, dir.filePath("user/tarnwick.pending"));
        const HighscoreStore::Loaded loaded = store.load();
        QVERIFY2(!loaded.problem.contains(".bad"), qPrintable(loaded.problem));
        QVERIFY2(loaded.problem.contains(QDir::toNativeSeparators(path)), qPrintable(loaded.problem));
        const QString message = store.save({{{"30", "Bo", "CAT"}}, {}});
        QVERIFY(!QFileInfo::exists(path + ".bad"));
        QVERIFY(allow());
        QCOMPARE(ReadFile(path), table);
        if (perUser) {
            QCOMPARE(message, QString());
            QCOMPARE(rowsIn(fallback).size(), unreadable ? 1 : 21);
            QVERIFY(rowsIn(fallback).contains(HighscoreRow{"30", "Bo", "CAT"}));
        } else {
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
            QVERIFY(store.hasJournalled());
        }
    }

    // Fault guarded: closing with rows no table could take said they would be saved later, and lost them.
    void closingWithUnsavedRowsAsks_data()
    {
        QTest::addColumn<QString>("answer");   // button pressed at the first question
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("rowsSaved");
        QTest::newRow("retry once the folder can be written") << "retry" << true << 1;
        QTest::newRow("cancel keeps the game open") << "cancel" << false << 0;
        QTest::newRow("quit without them") << "discard" << true << 0;
    }

    void closingWithUnsavedRowsAsks()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        QFETCH(int, rowsSaved);
        WindowFixture f;
        const QString folder = f.dir.path();
        QVERIFY(QDir().mkpath(f.dir.filePath("settings/Pellory")));  // settings still save
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const auto writable = [&folder] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        const auto restore = qScopeGuard(writable);
        const AsAPlayer player;
        if (QFile probe(folder + "/probe"); probe.open(QIODevice::WriteOnly))
            QSKIP("this process writes folders without write permission");
        QVERIFY(!f.store->save({{{"30", "Bo", "CAT"}}, {}}).isEmpty());
        QVERIFY(f.store->hasPending());

        QStringList questions;
        QStringList others;
        QTimer answering;
        connect(&answering, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (box->objectName() != u"msgUnsavedRows") {
                others << box->text();
                box->close();
                return;
            }
            questions << box->text();
            if (questions.size() > 1) {  // the retry failed again: give up
                box->button(QMessageBox::Discard)->click();
                return;
            }
            if (answer == u"retry") {
                writable();
                box->button(QMessageBox::Retry)->click();
            } else {
                box->button(answer == u"cancel" ? QMessageBox::Cancel : QMessageBox::Discard)->click();
            }
        });
        answering.start(20);
        f.window->close();
        answering.stop();

        QCOMPARE(others, QStringList());
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].contains(QDir::toNativeSeparators(f.store->activePath())), qPrintable(questions[0]));
        QVERIFY2(!questions[0].contains("next game"), qPrintable(questions[0]));
        QCOMPARE(f.window->isVisible(), !closed);
        QCOMPARE(f.store->hasPending(), rowsSaved == 0);
        const QString table = f.store->activePath();
        QCOMPARE(QFileInfo::exists(table) ? rowsIn(table).size() : 0, rowsSaved);
        if (!closed) {
            // Still open, the rows wait for the next chance.
            writable();
            f.window->close();
            QVERIFY(!f.window->isVisible());
            QCOMPARE(rowsIn(f.store->activePath()).size(), 1);
        }
    }

    // Fault guarded: with no path for the executable the table was "./.high" in whatever folder the game started from.
    void unknownExecutablePathUsesThePerUserFile()
    {
        QTemporaryDir dir;
        // Raw bytes all the way: Qt's own names for this folder would be other bytes.
        const QByteArray folder = QFile::encodeName(dir.path()) + "/bad\xff\xfe name";
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        const QByteArray copy = folder + "/tarnwick_peer";
        // QTemporaryDir cannot name these bytes to remove them, so they would stay in /tmp.
        const auto removeByBytes = qScopeGuard([&] {
            ::unlink(copy.constData());
            ::rmdir(folder.constData());
        });
        const QByteArray program = ReadFile(QStringLiteral(TARNWICK_PEER));
        FILE* out = std::fopen(copy.constData(), "wb");
        QVERIFY(out);
        QCOMPARE(std::fwrite(program.constData(), 1, size_t(program.size()), out), size_t(program.size()));
        std::fclose(out);
        QCOMPARE(::chmod(copy.constData(), 0700), 0);

        int output[2];
        QCOMPARE(::pipe(output), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        char* argv[] = {const_cast<char*>(copy.constData()), const_cast<char*>("path"), nullptr};
        pid_t child = 0;
        QCOMPARE(posix_spawn(&child, copy.constData(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        QByteArray printed;
        char buffer[4096];
        for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
            printed.append(buffer, n);
        ::close(output[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        const QStringList lines = QString::fromLocal8Bit(printed).split('\n');
        QCOMPARE(lines.value(0), QString());
        QVERIFY2(lines.value(1).endsWith("/Pellory/Tarnwick/tarnwick.high"), qPrintable(lines.value(1)));
    }

    // Fault guarded: a signal ended the game at once, losing a finished game's row and the settings.
    void signalsCloseInOrder_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("recorded");  // the name of the row recorded, or empty for none
        for (const auto& [signal, name] : {std::pair{SIGTERM, "TERM"}, std::pair{SIGINT, "INT"}, std::pair{SIGHUP, "HUP"}}) {
            QTest::addRow("%s at the name prompt", name) << signal << "prompt" << "Zed";
            QTest::addRow("%s with the table open", name) << signal << "table" << "Yan";
            QTest::addRow("%s looking at the scores", name) << signal << "scores" << "";
            QTest::addRow("%s during a game", name) << signal << "running" << "";
            QTest::addRow("%s before a game", name) << signal << "idle" << "";
        }
    }

    void signalsCloseInOrder()
    {
        QFETCH(int, signal);
        QFETCH(QString, state);
        QFETCH(QString, recorded);
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        WriteFile(path, HighscoreFormat::Encode(someRows(2)));
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PEER_SETTINGS", dir.filePath("settings"));

        QProcess game;
        QVERIFY(startPeer(game, {"game", state, path}, environment));
        ::kill(pid_t(game.processId()), signal);
        QVERIFY(game.waitForFinished(30000));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 0);

        const QList<HighscoreRow> rows = rowsIn(path);
        QCOMPARE(rows.size(), recorded.isEmpty() ? 2 : 3);
        if (!recorded.isEmpty())
            QVERIFY(rows.contains(HighscoreRow{"0", recorded, ""}));
        QSettings settings(dir.filePath("settings/Pellory/Tarnwick.ini"), QSettings::IniFormat);
        QCOMPARE(settings.value(FormStorage::kSound).toString(), QStringLiteral("false"));
        if (!recorded.isEmpty())
            QCOMPARE(settings.value(FormStorage::kName).toString(), recorded);
    }
};

QTEST_MAIN(TestRobustness)
#include "test_robustness.moc"
