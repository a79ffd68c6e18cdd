// A table on the screen is a table on disk. When the display goes away, Qt ends
// the game at once, with no close and no destructor: the game's row is saved as
// it is added, so nothing shown is lost, and at the name prompt the game keeps
// what a close would before Qt ends it.
// The dialog's cases run offscreen; the last one runs the game itself under an
// X server of its own and kills that server.
#include "formstorage.h"
#include "testsupport.h"
#include "uHighscore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QList<HighscoreRow> kOldRows{{"250", "Ann", "HOUSE"}, {"30", "Bo", "CAT"}};
const HighscoreRow kNewRow{"70", "Mine", "TABLE"};

QList<HighscoreRow> rowsIn(const QString& path)
{
    return HighscoreFormat::Decode(ReadFile(path)).rows;
}

QList<HighscoreRow> sorted(QList<HighscoreRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), HighscoreBefore);
    return rows;
}

// Rows the table could not take yet: in the journal, or in memory when even that cannot be written.
bool Waiting(const HighscoreStore& store)
{
    return store.hasPending() || store.hasJournalled();
}

void clickButton(QWidget* dialog, const char* name)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
}

// A table that cannot be written for a while, in one of the ways a machine has.
class Trouble {
public:
    Trouble(const QString& kind, const QTemporaryDir& dir)
        : dir_(dir)
    {
        if (kind == u"no folder") {
            // A path under a plain file cannot be made, even by root.
            WriteFile(dir.filePath("blocker"), "x");
            path = dir.filePath("blocker/tarnwick.high");
            blocked_ = true;
            return;
        }
        path = dir.filePath("tarnwick.high");
        before = kOldRows;
        WriteFile(path, HighscoreFormat::Encode(before));
        if (kind == u"locked by another copy") {
            lock_ = std::make_unique<QLockFile>(path + ".lock");
            if (!lock_->tryLock(1000))
                qWarning("the lock could not be taken");
        } else if (kind == u"full disk") {
            // Writes past the limit fail with EFBIG, as on a full disk.
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &limit_);
            const rlimit none{0, limit_.rlim_max};
            full_ = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
            if (!full_)
                qWarning("no file-size limit could be set");
        }
    }
    ~Trouble() { end(); }
    Trouble(const Trouble&) = delete;
    Trouble& operator=(const Trouble&) = delete;

    void end()
    {
        if (blocked_) {
            QFile::remove(dir_.filePath("blocker"));
            QDir().mkpath(dir_.filePath("blocker"));
        }
        blocked_ = false;
        lock_.reset();
        if (full_)
            ::setrlimit(RLIMIT_FSIZE, &limit_);
        full_ = false;
    }

    QString path;
    QList<HighscoreRow> before;  // the rows in the table at first

private:
    const QTemporaryDir& dir_;
    bool blocked_ = false;
    std::unique_ptr<QLockFile> lock_;
    rlimit limit_{};
    bool full_ = false;
};

// A row for each kind of Trouble, in a table whose column "kind" names it.
void AddTroubleRows()
{
    QTest::newRow("folder cannot be made") << "no folder";
    QTest::newRow("locked by another copy") << "locked by another copy";
    QTest::newRow("full disk") << "full disk";
}

// Closes every message box that opens while it lives, as a player would.
class BoxCloser {
public:
    BoxCloser()
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->close();
        });
        timer_.start(20);
    }

private:
    QTimer timer_;
};

// Everything in a folder that a write would change.
QStringList snapshot(const QString& folder)
{
    QStringList entries;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        struct stat entry {};
        ::lstat(QFile::encodeName(path).constData(), &entry);
        entries << QStringLiteral("%1 %2 %3 %4.%5")
                       .arg(path)
                       .arg(qint64(entry.st_size))
                       .arg(qint64(entry.st_ino))
                       .arg(qint64(entry.st_mtim.tv_sec))
                       .arg(qint64(entry.st_mtim.tv_nsec));
    }
    entries.sort();
    return entries;
}

// An X server of the test's own. TARNWICK_TEST_DISPLAYS ("71-79") keeps it to
// the given display numbers; otherwise the server takes the first free one.
class XServer {
public:
    ~XServer()
    {
        if (server_.state() != QProcess::NotRunning)
            end(SIGTERM);
    }

    bool start(const QString& program)
    {
        QStringList displays{QString()};
        const QStringList range = qEnvironmentVariable("TARNWICK_TEST_DISPLAYS").split(u'-');
        if (range.size() == 2) {
            displays.clear();
            for (int n = range[0].toInt(); n > 0 && n <= range[1].toInt(); ++n)
                displays << QStringLiteral(":%1").arg(n);
        }
        for (const QString& display : displays) {
            QStringList arguments;
            if (!display.isEmpty())
                arguments << display;
            // The server writes its display number once it takes connections. Without
            // -noreset, each time xdotool left as the last client the server reset, and
            // dropped a game connecting then (4 of 80 connections on a busy machine).
            arguments << "-displayfd" << "1" << "-noreset" << "-screen" << "0" << "1024x768x24" << "-nolisten"
                      << "tcp";
            server_.setStandardErrorFile(QProcess::nullDevice());
            server_.start(program, arguments);
            QByteArray said;
            const QDeadlineTimer deadline(60000);
            while (!said.contains('\n') && server_.state() != QProcess::NotRunning && !deadline.hasExpired()) {
                server_.waitForReadyRead(100);
                said += server_.readAllStandardOutput();
            }
            if (said.contains('\n')) {
                number_ = said.trimmed().toInt();
                return true;
            }
            server_.kill();  // that display is taken, or the server never came up
            server_.waitForFinished();
        }
        return false;
    }

    [[nodiscard]] QString display() const { return QStringLiteral(":%1").arg(number_); }

    /// Ends the server with @p signal, and removes the socket a killed server leaves.
    bool end(int signal)
    {
        ::kill(pid_t(server_.processId()), signal);
        if (!server_.waitForFinished(30000)) {
            server_.kill();
            server_.waitForFinished();
        }
        // Only when nobody answers there: another server may have the number now.
        const QByteArray socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number_).toLocal8Bit();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (std::size_t(socket.size()) < sizeof address.sun_path) {
            std::memcpy(address.sun_path, socket.constData(), std::size_t(socket.size()));
            const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
                && errno == ECONNREFUSED)
                ::unlink(socket.constData());
            if (probe >= 0)
                ::close(probe);
        }
        return server_.state() == QProcess::NotRunning;
    }

private:
    QProcess server_;
    int number_ = -1;
};

}  // namespace

class TestLostDisplay : public QObject {
    Q_OBJECT

    QString xdotool_;
    QProcessEnvironment xEnvironment_;

    // Runs xdotool on the test's display; what it prints.
    QString xdotool(const QStringList& arguments)
    {
        QProcess run;
        run.setProcessEnvironment(xEnvironment_);
        run.start(xdotool_, arguments);
        if (!run.waitForFinished(30000)) {
            run.kill();
            run.waitForFinished();
        }
        return QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
    }

    // Polls until a window of @p game whose title matches @p title is on screen; its id, or empty.
    QString waitForWindow(const QProcess& game, const QString& title, int timeoutMs = 120000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && game.state() == QProcess::Running) {
            const QString found = xdotool({"search", "--onlyvisible", "--name", title}).section(u'\n', 0, 0);
            if (!found.isEmpty())
                return found;
            QTest::qWait(100);
        }
        return {};
    }

private slots:
    void initTestCase() { SetUpWindowTests(); }

    // Fault guarded: the new row reached the file only when the table closed.
    void theNewRowIsOnDiskWhileTheTableIsOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tarnwick.high");
        WriteFile(path, HighscoreFormat::Encode(kOldRows));
        HighscoreStore store(path, dir.filePath("user/tarnwick.high"));
        TfrmHighscore table(store, nullptr);
        table.AddEntry(kNewRow.score, kNewRow.name, kNewRow.longestWord);
        QList<HighscoreRow> whileOpen;
        bool shown = false;
        WhenModal([&](QWidget* modal) {
            shown = modal == &table;
            whileOpen = rowsIn(path);
            table.accept();
        });
        table.exec();
        QVERIFY(shown);
        const QList<HighscoreRow> expected = sorted(kOldRows + QList<HighscoreRow>{kNewRow});
        QCOMPARE(whileOpen, expected);
        QVERIFY(!store.hasPending());
        QCOMPARE(rowsIn(path), expected);  // once, not again at the close
        QVERIFY(!QFileInfo::exists(dir.filePath("user/tarnwick.high")));  // the table beside the game took it
        QVERIFY(!QFileInfo::exists(store.journalPath()));
    }

    // Clear, then OK: the new row goes with the others, saved or still waiting to be.
    void clearAfterTheNewRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("saved") << "none";
        AddTroubleRows();
    }

    void clearAfterTheNewRow()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        Trouble trouble(kind, dir);
        HighscoreStore store(trouble.path, QString(), 200, dir.filePath("user/tarnwick.pending"));
        {
            const BoxCloser boxes;
            TfrmHighscore table(store, nullptr);
            table.AddEntry(kNewRow.score, kNewRow.name, kNewRow.longestWord);
            QCOMPARE(table.rows().size(), trouble.before.size() + 1);
            clickButton(&table, "Button1");
            clickButton(&table, "btnOK");
        }
        trouble.end();
        QCOMPARE(store.save({}), QString());
        QCOMPARE(rowsIn(trouble.path), QList<HighscoreRow>());
        QVERIFY(!store.hasPending());
    }

    // Fault guarded: a row that could not be saved as it was added would be lost
    // untold; it waits for the next save and the player hears of it once, over the table.
    void aRowThatCannotBeSavedIsKeptAndTold_data()
    {
        QTest::addColumn<QString>("kind");
        AddTroubleRows();
    }

    void aRowThatCannotBeSavedIsKeptAndTold()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        Trouble trouble(kind, dir);
        HighscoreStore store(trouble.path, QString(), 200, dir.filePath("user/tarnwick.pending"));
        std::unique_ptr<TfrmHighscore> shown;
        {
            const BoxCloser unreadable;  // a folder that cannot be made cannot be read either
            shown = std::make_unique<TfrmHighscore>(store, nullptr);
        }
        TfrmHighscore& table = *shown;
        table.AddEntry(kNewRow.score, kNewRow.name, kNewRow.longestWord);
        QVERIFY(Waiting(store));

        QStringList told;
        bool tableShownUnderTheBox = false;
        QTimer answering;
        QDeadlineTimer patience(10000);
        connect(&answering, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                told << box->text();
                tableShownUnderTheBox = table.isVisible();
                box->close();
            } else if (modal == &table && (!told.isEmpty() || patience.hasExpired())) {
                table.accept();  // the same trouble again: not told twice
            }
        });
        answering.start(20);
        table.exec();
        answering.stop();

        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QDir::toNativeSeparators(trouble.path)), qPrintable(told[0]));
        QVERIFY(tableShownUnderTheBox);
        QVERIFY(Waiting(store));
        trouble.end();
        QCOMPARE(store.save({}), QString());
        QCOMPARE(rowsIn(trouble.path), sorted(trouble.before + QList<HighscoreRow>{kNewRow}));
    }

    // Fault guarded: only looking at the table rewrote it, and made a table where there was none.
    // (A table that could not be read is still set aside when closed, as the player is told.)
    void lookingWritesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no table yet") << "none";
        QTest::newRow("a table") << "table";
    }

    void lookingWritesNothing()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("game/tarnwick.high");
        QVERIFY(QDir().mkpath(dir.filePath("game")));
        if (kind == u"table")
            WriteFile(path, HighscoreFormat::Encode(kOldRows));
        const QStringList before = snapshot(dir.path());
        HighscoreStore store(path, dir.filePath("user/tarnwick.high"));
        {
            TfrmHighscore table(store, nullptr);
            clickButton(&table, "btnOK");
        }
        QCOMPARE(snapshot(dir.path()), before);
    }

    // A quit in progress accepts the name prompt and the table without showing
    // it: what cannot be saved (a finished game's row, a Clear) must not hold it up.
    void aQuitIsNotHeldUp_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("clear");
        QTest::newRow("a row that cannot be saved") << "Button4" << false;
        // Fault guarded: a quit that closed the table met the table's own message
        // (its Clear could not be saved) and waited on it until the quit deadline.
        QTest::newRow("a Clear that cannot be saved") << "Button3" << true;
    }

    void aQuitIsNotHeldUp()
    {
        QFETCH(QString, button);
        QFETCH(bool, clear);
        QTemporaryDir dir;
        UseSettingsIn(dir.filePath("settings"));
        Trouble trouble("locked by another copy", dir);
        HighscoreStore store(trouble.path, QString(), 200, dir.filePath("user/tarnwick.pending"));
        RecordingCues cues;
        TfrmTarnwick window({QStringLiteral(":/WORDLIST"), &cues, &store});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool held = false;
        // Only a quit that never got past a message lets this find one.
        QTimer rescue;
        connect(&rescue, &QTimer::timeout, &window, [&held] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                held = true;
                box->close();
            }
        });
        WhenModal([&](QWidget* modal) {
            if (auto* prompt = qobject_cast<QInputDialog*>(modal))
                prompt->setTextValue(QStringLiteral("Quitter"));
            if (clear)
                clickButton(modal, "Button1");  // saved only when the table closes
            rescue.start(5000);
            window.CloseOnRequest();
        });
        QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 30000);
        QVERIFY2(!held, "the quit waited on a message box");
        QVERIFY(Waiting(store));
        trouble.end();
        QCOMPARE(store.save({}), QString());
        QCOMPARE(rowsIn(trouble.path),
                 clear ? QList<HighscoreRow>() : sorted(trouble.before + QList<HighscoreRow>{{"0", "Quitter", ""}}));
    }

    // Faults guarded: a display that went away ended the game (status 1, "The X11 connection broke")
    // and lost the row the table showed; at the name prompt, the finished game and the name typed were lost.
    void theGameLosesItsDisplay_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("atPrompt");  // the name typed but not yet entered
        QTest::newRow("table open, server killed") << int(SIGKILL) << false;
        QTest::newRow("table open, server ended") << int(SIGTERM) << false;
        QTest::newRow("at the name prompt, server killed") << int(SIGKILL) << true;
        QTest::newRow("at the name prompt, server ended") << int(SIGTERM) << true;
    }

    void theGameLosesItsDisplay()
    {
        QFETCH(int, signal);
        QFETCH(bool, atPrompt);
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        xdotool_ = QStandardPaths::findExecutable("xdotool");
        if (xvfb.isEmpty() || xdotool_.isEmpty())
            QSKIP("needs Xvfb and xdotool (packages xvfb, xdotool)");

        // A copy of the game in a folder of its own, so its table beside it is the test's.
        QTemporaryDir dir;
        const QString game = dir.filePath("game/tarnwick");
        QVERIFY(QDir().mkpath(dir.filePath("game")));
        QVERIFY(QFile::copy(QStringLiteral(TARNWICK_EXECUTABLE), game));
        QVERIFY(QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString table = dir.filePath("game/tarnwick.high");
        WriteFile(table, HighscoreFormat::Encode(kOldRows));

        XServer server;
        QVERIFY2(server.start(xvfb), "no X server came up");
        xEnvironment_ = QProcessEnvironment::systemEnvironment();
        xEnvironment_.insert("DISPLAY", server.display());

        auto environment = xEnvironment_;
        for (const char* name : {"WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QLatin1String(name));
        const QString home = dir.filePath("home");
        QVERIFY(QDir().mkpath(home + "/runtime"));
        QVERIFY(QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("HOME", home);
        environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
        environment.insert("XDG_CONFIG_HOME", home + "/config");
        environment.insert("XDG_DATA_HOME", home + "/data");
        environment.insert("XDG_CACHE_HOME", home + "/cache");
        // A game ended this way leaves its memory as it was: not a leak to report.
        if (environment.contains("ASAN_OPTIONS"))
            environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");

        QProcess player;
        player.setProcessEnvironment(environment);
        player.start(game, {});
        const auto stop = qScopeGuard([&player] {
            if (player.state() != QProcess::NotRunning) {
                player.kill();
                player.waitForFinished();
            }
        });
        QVERIFY2(player.waitForStarted(30000), qPrintable(player.errorString()));
        // What the game said, for a failure's message.
        const auto said = [&player] {
            return QStringLiteral("game %1, status %2: %3")
                .arg(player.state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("ended"))
                .arg(player.exitCode())
                .arg(QString::fromLocal8Bit(player.readAllStandardError()).trimmed());
        };

        // Generate, then Stop, clicked where the design puts them.
        const QString window = waitForWindow(player, "words in dictionary");
        QVERIFY2(!window.isEmpty(), qPrintable("the game's window never showed; " + said()));
        xdotool({"mousemove", "--window", window, "38", "400", "click", "1"});
        xdotool({"mousemove", "--window", window, "341", "400", "click", "1"});
        const QString prompt = waitForWindow(player, "^Tarnwick$");
        QVERIFY2(!prompt.isEmpty(), qPrintable("no name prompt; " + said()));
        // Without a window manager nothing gives the prompt the focus.
        const QString name = QStringLiteral("Lostdisplay");
        xdotool({"windowfocus", "--sync", prompt});
        QTest::qWait(1000);  // the prompt takes keys once the keyboard has been still a moment
        xdotool({"type", "--delay", "20", name});
        if (!atPrompt) {
            xdotool({"key", "Return"});
            QVERIFY2(!waitForWindow(player, "^Highscore Table$").isEmpty(),
                     qPrintable("the table never showed; " + said()));
        }
        const QList<HighscoreRow> whileOpen = rowsIn(table);

        QVERIFY(server.end(signal));
        QVERIFY2(player.waitForFinished(120000), "the game did not end with its display");
        const QString last = said();
        QVERIFY2(player.exitStatus() == QProcess::NormalExit, qPrintable(last));
        const QList<HighscoreRow> expected = sorted(kOldRows + QList<HighscoreRow>{{"0", name, ""}});
        QCOMPARE(rowsIn(table), expected);
        // The settings are kept as a close keeps them, the name with them.
        const QSettings settings(home + "/config/Pellory/Tarnwick.conf", QSettings::IniFormat);
        QCOMPARE(settings.value(FormStorage::kName).toString(), name);
        qInfo("before: %lld rows on disk; display gone: %s; %lld rows on disk", qint64(whileOpen.size()),
              qPrintable(last.section(u'\n', -1)), qint64(rowsIn(table).size()));
    }
};

QTEST_MAIN(TestLostDisplay)
#include "test_lostdisplay.moc"
