// A second Tarnwick for the tests that need another process: another copy
// saving the same table, a copy whose disk is full, a copy ended by a signal.
//   tarnwick_peer record FILE COUNT TAG    records COUNT games, loading before each as a game would
//   tarnwick_peer hold FILE                holds the table's lock until its input closes
//   tarnwick_peer stopped FILE JOURNAL     holds the table's lock (none when FILE is -) and the journal's, stops itself
//                                          (SIGSTOP), and once continued holds them until its input closes
//   tarnwick_peer limited FILE BYTES       records one game with files limited to BYTES
//   tarnwick_peer settings BYTES NAME      saves NAME as the player's name with files limited to BYTES
//   tarnwick_peer path                     prints where the table beside the executable is, and the one used
//   tarnwick_peer save FILE NAME           records one game as NAME, waiting for the lock as the game does
//   tarnwick_peer game STATE FILE          the game window, brought to STATE: idle, running, prompt, table, scores
// It prints "ready" once it is where the test wants it. PEER_JOURNAL names the
// journal of pending rows, PEER_FALLBACK the per-user table (none when unset).
#include "formstorage.h"
#include "quitsignals.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLockFile>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void ready()
{
    std::puts("ready");
    std::fflush(stdout);
}

// Writes past @p bytes then fail with EFBIG, as on a disk that is full.
void limitFiles(qint64 bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// The store as the game makes it, with the journal and per-user table the test chose.
HighscoreStore storeFor(const QString& file, int lockWaitMs = 5000)
{
    return HighscoreStore(file, qEnvironmentVariable("PEER_FALLBACK"), lockWaitMs, qEnvironmentVariable("PEER_JOURNAL"));
}

int report(const QString& problem)
{
    std::puts(problem.isEmpty() ? "saved" : qPrintable(problem));
    return 0;
}

int game(const QString& state, const QString& file)
{
    RecordingCues cues;
    HighscoreStore store = storeFor(file);
    TfrmTarnwick::Services services;
    services.sounds = &cues;
    services.highscores = &store;
    TfrmTarnwick window(services);
    window.show();
    CloseOnQuitSignals(window);
    window.findChild<QCheckBox*>("chkSound")->setChecked(false);  // to see the settings saved
    const auto click = [&window](const char* name) { window.findChild<QPushButton*>(name)->click(); };

    if (state != u"idle")
        click("btnGenerate");
    if (state == u"prompt" || state == u"table") {
        WhenModal([state](QWidget* modal) {
            auto* prompt = qobject_cast<QInputDialog*>(modal);
            prompt->setTextValue(state == u"prompt" ? QStringLiteral("Zed") : QStringLiteral("Yan"));
            if (state == u"prompt") {
                ready();
            } else {
                WhenModal([](QWidget*) { ready(); });
                prompt->accept();
            }
        });
        QTimer::singleShot(0, &window, [click] { click("Button4"); });
    } else if (state == u"scores") {
        WhenModal([](QWidget*) { ready(); });
        QTimer::singleShot(0, &window, [click] { click("Button3"); });
    } else {
        QTimer::singleShot(0, &window, ready);
    }
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpWindowTests();
    if (qEnvironmentVariableIsSet("PEER_SETTINGS"))
        UseSettingsIn(qEnvironmentVariable("PEER_SETTINGS"));
    const QStringList args = QApplication::arguments().mid(1);
    const QString command = args.value(0);

    if (command == u"record" && args.size() == 4) {
        HighscoreStore store = storeFor(args[1], 30000);
        for (int i = 0; i < args[2].toInt(); ++i) {
            store.load();
            QThread::usleep(unsigned(std::rand() % 2000));  // the player at the prompt
            const QString problem = store.save({{{QString::number(i), args[3] + QString::number(i), "WORD"}}, {}});
            if (!problem.isEmpty())
                return report(problem), 1;
        }
        return report({});
    }
    if (command == u"hold" && args.size() == 2) {
        QLockFile lock(args[1] + QStringLiteral(".lock"));
        if (!lock.tryLock(10000))
            return 1;
        ready();
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
        return 0;
    }
    if (command == u"stopped" && args.size() == 3) {
        QDir().mkpath(QFileInfo(args[2]).absolutePath());
        QLockFile table(args[1] + QStringLiteral(".lock"));
        QLockFile journal(args[2] + QStringLiteral(".lock"));
        if ((args[1] != u"-" && !table.tryLock(10000)) || !journal.tryLock(10000))
            return 1;
        ready();
        ::raise(SIGSTOP);
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
        return 0;
    }
    if (command == u"limited" && args.size() == 3) {
        HighscoreStore store = storeFor(args[1]);
        limitFiles(args[2].toLongLong());
        return report(store.save({{{"30", "Limited", "CAT"}}, {}}));
    }
    if (command == u"save" && args.size() == 3) {
        HighscoreStore store = storeFor(args[1]);
        QElapsedTimer took;
        took.start();
        const QString problem = store.save({{{"30", args[2], "CAT"}}, {}});
        std::fprintf(stderr, "took %lld ms\n", took.elapsed());
        return report(problem);
    }
    if (command == u"settings" && args.size() == 3) {
        limitFiles(args[1].toLongLong());
        return report(FormStorage::Write({{QLatin1String(FormStorage::kName), args[2]}}));
    }
    if (command == u"path") {
        const HighscoreStore store(HighscoreStore::BesideExecutable(), HighscoreStore::PerUserFile());
        std::printf("%s\n%s\n", qPrintable(HighscoreStore::BesideExecutable()), qPrintable(store.activePath()));
        return 0;
    }
    if (command == u"game" && args.size() == 3)
        return game(args[1], args[2]);
    return 2;
}
