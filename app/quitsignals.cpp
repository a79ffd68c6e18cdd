#include "quitsignals.h"

#include "highscorestore.h"
#include "uTarnwick.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

namespace {

// Qt has no event for a display that goes away: the platform plugin warns, then calls exit(1) at once,
// with no close and no destructor. The warning is the last moment the window and its files are there.
QPointer<TfrmTarnwick> windowToKeep;
QtMessageHandler previousHandler = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    previousHandler(type, context, message);
    static bool kept = false;
    const bool displayLost = message.startsWith(QLatin1String("The X11 connection broke"))
                             || message.startsWith(QLatin1String("The Wayland connection broke"));
    if (type != QtWarningMsg || !displayLost || kept || !windowToKeep
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    kept = true;
    windowToKeep->KeepOnLostDisplay();
}

void KeepOnLostDisplay(TfrmTarnwick& window)
{
    windowToKeep = &window;
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(onMessage);
}

}  // namespace

#ifdef Q_OS_UNIX
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// Written by the handlers, which may run on any thread, one beside another.
std::atomic<int> firstSignal{0};
std::atomic<std::int64_t> firstSignalAt{0};  // monotonic milliseconds; 0 until set
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free,
              "used inside signal handlers");

std::int64_t nowMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + 1;
}

// Ends the process as @p signal would have without a handler, so whoever sent
// it sees the usual status. Sent to the process, not the thread: this thread
// blocks it until the handler returns, another one may not.
void endBy(int signal)
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::kill(::getpid(), signal);
}

void onQuitSignal(int signal)
{
    const int saved = errno;
    int none = 0;
    if (firstSignal.compare_exchange_strong(none, signal)) {
        firstSignalAt = nowMs();
        // A save waiting for another copy's lock gives up now: its rows are on disk already.
        HighscoreStore::StopWaiting();
        ::alarm(QuitDeadlines::kUnheardSeconds);
        const char byte = char(signal);
        [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    } else {
        // A logout sends SIGHUP right after SIGTERM: one request, not two.
        const std::int64_t first = firstSignalAt;
        if (first != 0 && nowMs() - first >= QuitDeadlines::kRepeatMs)
            endBy(signal);
    }
    errno = saved;
}

void onDeadline(int)
{
    const int signal = firstSignal;
    if (signal == 0)
        return;
    static const char said[] = "Tarnwick: the game did not close in time after a signal to quit, and was ended.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, said, sizeof said - 1);
    endBy(signal);
}

}  // namespace

void CloseOnQuitSignals(TfrmTarnwick& window)
{
    KeepOnLostDisplay(window);
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char bytes[16];
        while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
        }
        // Heard: the close may now wait for another copy's lock, but not forever.
        ::alarm(QuitDeadlines::kClosingSeconds);
        window.CloseOnRequest();
    });

    // Each handler keeps the others out while it runs on its thread.
    sigset_t all;
    sigemptyset(&all);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGALRM})
        sigaddset(&all, signal);
    struct sigaction action {};
    action.sa_mask = all;
    action.sa_flags = SA_RESTART;
    action.sa_handler = onDeadline;
    ::sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = onQuitSignal;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
#else
void CloseOnQuitSignals(TfrmTarnwick& window)
{
    KeepOnLostDisplay(window);
}
#endif
