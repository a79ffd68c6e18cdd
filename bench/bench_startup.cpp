// Start-up of the game's window against two floors of the same size: a bare
// QWidget, and the labels window, which draws one line in each of the three
// faces the design's text needs (URW Gothic 13 px bold, C059 16 px bold,
// Nimbus Sans 11 px). Any window that shows text pays for fontconfig and its
// faces, so the labels window is the fair floor for the game.
//
//   bench_startup [rounds]                     all of it
//   bench_startup --memory bare|labels|game    one case's peak resident memory at its first paint, in kB
//   bench_startup --settled game               the same, two seconds after the first paint
//   bench_startup --once bare|labels|game      one case in a fresh process, then exit
//
// The floors' processes are bench_startup_floor, the same source built without
// the game, so that they load only what a plain Qt Widgets program loads.
//
// The whole-process figures, from exec to the first paint, are what a player
// waits for; the in-process ones, construction to first paint, show the
// window's own share. Runs on the display it is given (an Xvfb one, say), or
// offscreen when there is none.
#include "application.h"
#ifndef TARNWICK_FLOOR_ONLY
#include "uTarnwick.h"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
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

std::unique_ptr<QWidget> makeLabels()
{
    auto w = makeBare();
    auto label = [&](const char* family, int px, bool bold, const char* text, int y) {
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(px);
        font.setBold(bold);
        auto* l = new QLabel(QString::fromLatin1(text), w.get());
        l->setFont(font);
        l->move(4, y);
    };
    label("URW Gothic", 13, true, "Score: 0", 0);
    label("C059", 16, true, "Click Generate To Start A Game!", 40);
    label("Nimbus Sans", 11, false, "5:00 Minutes Remaining", 80);
    return w;
}

#ifndef TARNWICK_FLOOR_ONLY
// As the game makes it, but with the cue player's module from the build tree,
// which the game finds beside its executable.
std::unique_ptr<QWidget> makeGame()
{
    auto* speakers = new SpeakerCues(QStringList{QStringLiteral(TARNWICK_SPEAKERS_MODULE)});
    TfrmTarnwick::Services services;
    services.sounds = speakers;
    auto window = std::make_unique<TfrmTarnwick>(services);
    speakers->setParent(window.get());
    speakers->loadAfterFirstPaint(window.get());
    return window;
}
#endif

const std::map<std::string, std::function<std::unique_ptr<QWidget>()>> kCases = {
    {"bare", makeBare},
    {"labels", makeLabels},
#ifndef TARNWICK_FLOOR_ONLY
    {"game", makeGame},
#endif
};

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

[[maybe_unused]] double median(std::vector<double> v)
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConfigureApplication();
    QTemporaryDir settings;  // never the player's own settings
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    const QStringList args = app.arguments();
    if (args.size() == 3 && (args[1] == u"--memory" || args[1] == u"--once" || args[1] == u"--settled")) {
        const auto which = kCases.find(args[2].toStdString());
        if (which == kCases.end())
            return 2;
        std::unique_ptr<QWidget> widget;
        showUntilPainted(which->second, widget);
        if (args[1] == u"--settled") {
            QElapsedTimer settling;
            settling.start();
            while (settling.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        if (args[1] != u"--once")
            std::printf("%ld\n", peakKb());
        std::fflush(stdout);
        std::_Exit(0);  // the same quick exit for every case: only start-up is timed
    }
#ifdef TARNWICK_FLOOR_ONLY
    return 2;
#else

    const char* const names[] = {"bare", "labels", "game"};
    const int rounds = args.size() > 1 ? args[1].toInt() : 101;
    std::map<std::string, std::vector<double>> inProcess;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<QWidget> keep[3];
        // Rotate which goes first, so that none always pays for a warm or cold cache.
        for (int i = 0; i < 3; ++i) {
            const char* name = names[(round + i) % 3];
            inProcess[name].push_back(showUntilPainted(kCases.at(name), keep[i]));
        }
    }

    auto program = [](const char* which) {
        return std::string(which) == "game" ? QCoreApplication::applicationFilePath()
                                            : QStringLiteral(TARNWICK_FLOOR_PROGRAM);
    };
    auto processMs = [&](const char* which) {
        QElapsedTimer timer;
        timer.start();
        QProcess child;
        child.start(program(which), {QStringLiteral("--once"), QString::fromLatin1(which)});
        child.waitForFinished(60000);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    auto peak = [&](const char* mode, const char* which) {
        QProcess child;
        child.start(program(which), {QString::fromLatin1(mode), QString::fromLatin1(which)});
        child.waitForFinished(60000);
        return double(child.readAllStandardOutput().trimmed().toLong()) / 1024.0;
    };
    const int processRounds = std::max(5, rounds / 4);
    std::map<std::string, std::vector<double>> process;
    std::map<std::string, std::vector<double>> memory;
    for (int round = 0; round < processRounds; ++round) {
        for (int i = 0; i < 3; ++i) {
            const char* name = names[(round + i) % 3];
            process[name].push_back(processMs(name));
            memory[name].push_back(peak("--memory", name));
        }
    }
    std::vector<double> settled;
    for (int round = 0; round < 3; ++round)
        settled.push_back(peak("--settled", "game"));

    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    auto report = [&](const char* what, std::map<std::string, std::vector<double>>& figures, int n,
                      const char* unit) {
        const double bare = median(figures["bare"]);
        const double labels = median(figures["labels"]);
        const double game = median(figures["game"]);
        std::printf("%s, median of %d: bare %.1f %s, labels %.1f %s, game %.1f %s\n", what, n, bare, unit,
                    labels, unit, game, unit);
        return std::array<double, 3>{bare, labels, game};
    };
    const auto own = report("in process, construction to first paint", inProcess, rounds, "ms");
    std::printf("  ratios: labels/bare %.2f, game/bare %.2f, game/labels %.2f\n", own[1] / own[0], own[2] / own[0],
                own[2] / own[1]);
    const auto whole = report("whole process, exec to first paint", process, processRounds, "ms");
    std::printf("  ratios: labels/bare %.2f, game/bare %.2f, game/labels %.2f (goal 1.10)\n", whole[1] / whole[0],
                whole[2] / whole[0], whole[2] / whole[1]);
    const auto rss = report("peak resident memory at first paint", memory, processRounds, "MB");
    std::printf("  differences: labels-bare %+.1f MB, game-bare %+.1f MB, game-labels %+.1f MB (goal +3.0)\n",
                rss[1] - rss[0], rss[2] - rss[0], rss[2] - rss[1]);
    std::printf("peak resident memory of the game 2 s after its first paint, median of 3: %.1f MB\n",
                median(settled));
    return 0;
#endif
}
