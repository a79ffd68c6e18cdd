// Start-up of the game's window against a bare QWidget of the same size, offscreen:
// from construction until the first paint, alternately in one process over many
// rounds; then the peak memory of each, each in a fresh process.
//
//   bench_startup [rounds]            all of it
//   bench_startup --memory bare|game  one case's peak resident memory, in kB
//   bench_startup --once bare|game    one case in a fresh process, then exit
//
// Besides the in-process timings it also times whole processes, from start to
// the first paint, which is what a player waits for.
#include "application.h"
#include "uTarnwick.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted |= event->type() == QEvent::Paint;
        return false;
    }
};

std::unique_ptr<QWidget> makeBare()
{
    auto w = std::make_unique<QWidget>();
    w->setFixedSize(577, 413);
    return w;
}

std::unique_ptr<QWidget> makeGame()
{
    return std::make_unique<TfrmTarnwick>();
}

// Milliseconds from construction to the first paint; the widget is kept in @p keep.
double showUntilPainted(const std::function<std::unique_ptr<QWidget>()>& make, std::unique_ptr<QWidget>& keep)
{
    QElapsedTimer timer;
    timer.start();
    keep = make();
    FirstPaint watcher;
    keep->installEventFilter(&watcher);
    keep->show();
    while (!watcher.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    keep->removeEventFilter(&watcher);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConfigureApplication();
    QTemporaryDir settings;  // never the player's own settings
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    const QStringList args = app.arguments();
    if (args.size() == 3 && (args[1] == u"--memory" || args[1] == u"--once")) {
        std::unique_ptr<QWidget> widget;
        showUntilPainted(args[2] == u"game" ? makeGame : makeBare, widget);
        if (args[1] == u"--memory")
            std::printf("%ld\n", peakKb());
        std::fflush(stdout);
        std::_Exit(0);  // the same quick exit for both cases: only start-up is timed
    }

    const int rounds = args.size() > 1 ? args[1].toInt() : 101;
    std::vector<double> bare;
    std::vector<double> game;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<QWidget> a;
        std::unique_ptr<QWidget> b;
        // Alternate which goes first, so that neither always pays for a warm or cold cache.
        if (round % 2) {
            bare.push_back(showUntilPainted(makeBare, a));
            game.push_back(showUntilPainted(makeGame, b));
        } else {
            game.push_back(showUntilPainted(makeGame, b));
            bare.push_back(showUntilPainted(makeBare, a));
        }
    }
    const double bareMs = median(bare);
    const double gameMs = median(game);
    std::printf("start-up to first paint, median of %d rounds: bare %.3f ms, game %.3f ms, ratio %.3f (bound 1.15)\n",
                rounds, bareMs, gameMs, gameMs / bareMs);

    auto processMs = [](const char* which) {
        QElapsedTimer timer;
        timer.start();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once"), QString::fromLatin1(which)});
        child.waitForFinished(60000);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    std::vector<double> bareProcess;
    std::vector<double> gameProcess;
    const int processRounds = std::max(5, rounds / 4);
    for (int round = 0; round < processRounds; ++round) {
        bareProcess.push_back(processMs("bare"));
        gameProcess.push_back(processMs("game"));
    }
    std::printf("whole process, start to first paint, median of %d: bare %.1f ms, game %.1f ms, ratio %.3f\n",
                processRounds, median(bareProcess), median(gameProcess),
                median(gameProcess) / median(bareProcess));

    auto peak = [&](const char* which) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), QString::fromLatin1(which)});
        child.waitForFinished(60000);
        return child.readAllStandardOutput().trimmed().toLong();
    };
    const long bareKb = peak("bare");
    const long gameKb = peak("game");
    std::printf("peak resident memory after first paint: bare %ld kB, game %ld kB, difference %ld kB (bound 4096 kB)\n",
                bareKb, gameKb, gameKb - bareKb);
    return 0;
}
