// Start-up as a player sees it: from exec to a mapped, visible window, watched
// from outside the process, for the game against the labels floor
// (startup_floor.cpp), run by run in turn, idle and with two busy loops beside
// them; and each one's resident memory 0.3 s after its window shows.
//
//   bench_startup [--runs N] [--game PATH] [--floor PATH] [--display :NN] [--idle-only] [--language ID]
// --language: the game starts in that language (its setting), e.g. de for the largest list.
//
// Also the game's memory 2.5 s after its window shows, with Play Sound on, once
// its cue player has been loaded.
//
// The game runs with Play Sound on and with it off, from settings prepared in
// a temporary home (HOME and the XDG folders point there), so the player's
// own settings are never read or touched. On the display in DISPLAY, or on an
// Xvfb of its own (the first free of :141 to :149, or --display) when it is unset.
//
// The moment a window shows is the X server's MapNotify for a top-level
// window whose _NET_WM_PID is the child's: an event, so no polling loop
// competes for the processor with the program it watches.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "bench_startup: %s\n", why.c_str());
    std::exit(1);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> vars;
    for (const std::string& e : env)
        vars.push_back(const_cast<char*>(e.c_str()));
    vars.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Qt's and the sound system's chatter would only slow the terminal down.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), vars.data()) != 0)
        Fail("cannot start " + argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void End(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The environment every child gets: this one's, with the home and XDG folders
// in @p home, and DISPLAY.
std::vector<std::string> ChildEnvironment(const std::string& home, const std::string& config, const std::string& display)
{
    static const char* const replaced[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
                                           "XDG_RUNTIME_DIR=", "DISPLAY=", "QT_QPA_PLATFORM="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (std::none_of(std::begin(replaced), std::end(replaced),
                         [&var](const char* name) { return var.rfind(name, 0) == 0; }))
            env.push_back(var);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + config);
    env.push_back("XDG_DATA_HOME=" + home + "/data");
    env.push_back("XDG_CACHE_HOME=" + home + "/cache");
    env.push_back("XDG_RUNTIME_DIR=" + home + "/runtime");
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    if (!out)
        Fail("cannot write " + path);
}

double VmRssMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return -1;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Watches the X server for top-level windows being mapped.
class MapWatch {
public:
    explicit MapWatch(const std::string& display)
    {
        for (int tries = 0; tries < 100; ++tries) {
            connection_ = xcb_connect(display.c_str(), nullptr);
            if (!xcb_connection_has_error(connection_))
                break;
            xcb_disconnect(connection_);
            connection_ = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!connection_)
            Fail("cannot reach the X server " + display);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            Fail("no _NET_WM_PID atom");
        pidAtom_ = atom->atom;
        std::free(atom);
        xcb_flush(connection_);
    }
    ~MapWatch() { xcb_disconnect(connection_); }

    /// Waits for a window of @p pid to be mapped; the moment it was seen, or
    /// nothing when the process ended or @p limit passed first.
    std::optional<Clock::time_point> WaitForWindow(pid_t pid, std::chrono::seconds limit)
    {
        const auto giveUp = Clock::now() + limit;
        while (Clock::now() < giveUp) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const auto seen = Clock::now();
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                std::free(event);
                if (mapped && PidOf(window) == pid)
                    return seen;
            }
            if (xcb_connection_has_error(connection_))
                Fail("lost the X server");
            if (::waitpid(pid, nullptr, WNOHANG) == pid)
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, 100);
        }
        return std::nullopt;
    }

private:
    pid_t PidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            pid = pid_t(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        std::free(reply);
        return pid;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
};

struct Case {
    std::string name;
    std::string program;
    std::vector<std::string> env;
};

struct Figures {
    std::map<std::string, std::vector<double>> ms, mb;
    int failed = 0;
};

Figures Measure(MapWatch& watch, const std::vector<Case>& cases, int runs, int rssAfterMs = 300)
{
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        // Each case goes first in turn, so that none always meets a warm or cold cache.
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[(run + i) % cases.size()];
            const auto start = Clock::now();
            const pid_t pid = Spawn({c.program}, c.env);
            const auto shown = watch.WaitForWindow(pid, std::chrono::seconds(30));
            if (!shown) {
                ++figures.failed;
                End(pid);
                continue;
            }
            figures.ms[c.name].push_back(std::chrono::duration<double, std::milli>(*shown - start).count());
            std::this_thread::sleep_until(*shown + std::chrono::milliseconds(rssAfterMs));
            figures.mb[c.name].push_back(VmRssMb(pid));
            End(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the server settle
        }
    }
    return figures;
}

void Report(const char* phase, const Figures& f, const std::string& loadBefore)
{
    const double floor = Median(f.ms.at("floor"));
    const double on = Median(f.ms.at("game, sound on"));
    const double off = Median(f.ms.at("game, sound off"));
    const double floorMb = Median(f.mb.at("floor"));
    const double onMb = Median(f.mb.at("game, sound on"));
    const double offMb = Median(f.mb.at("game, sound off"));
    std::printf("%s (load average before %s, after %s), medians of %zu runs%s\n", phase, loadBefore.c_str(),
                LoadAverage().c_str(), f.ms.at("floor").size(),
                f.failed ? (", " + std::to_string(f.failed) + " runs showed no window").c_str() : "");
    std::printf("  exec to visible window: floor %.0f ms, game %.0f ms (sound on), %.0f ms (sound off)\n", floor, on,
                off);
    std::printf("    ratio game / floor: %.2f (sound on), %.2f (sound off); goals 1.10 (labels floor), 1.05 (design floor)\n", on / floor, off / floor);
    std::printf("  resident memory 0.3 s after: floor %.1f MB, game %.1f MB (sound on, %+.1f), %.1f MB (sound off, "
                "%+.1f); goals +3.0 (labels floor), +1.0 (design floor)\n",
                floorMb, onMb, onMb - floorMb, offMb, offMb - floorMb);
    std::fflush(stdout);
}

std::string FreeDisplay()
{
    for (int n = 141; n <= 149; ++n) {
        struct stat st;
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (::stat(lock.c_str(), &st) != 0 && ::stat(socket.c_str(), &st) != 0)
            return ":" + std::to_string(n);
    }
    Fail("no free display among :141 to :149; pass --display");
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    std::string game = TARNWICK_GAME_PROGRAM;
    std::string floor = TARNWICK_FLOOR_PROGRAM;
    std::string display;
    bool idleOnly = false;
    std::string language;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--runs")
            runs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--game")
            game = value();
        else if (arg == "--floor")
            floor = value();
        else if (arg == "--display")
            display = value();
        else if (arg == "--idle-only")
            idleOnly = true;
        else if (arg == "--language")
            language = value();
        else
            Fail("usage: bench_startup [--runs N] [--game PATH] [--floor PATH] [--display :NN] [--idle-only] "
                 "[--language ID]");
    }
    std::signal(SIGPIPE, SIG_IGN);

    pid_t xvfb = -1;
    const char* inherited = std::getenv("DISPLAY");
    if (display.empty() && inherited && *inherited) {
        display = inherited;
    } else {
        if (display.empty())
            display = FreeDisplay();
        xvfb = Spawn({"/usr/bin/Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                     {"PATH=/usr/bin:/bin"});
    }

    char scratch[] = "/tmp/bench_startup.XXXXXX";
    if (!::mkdtemp(scratch))
        Fail("no temporary folder");
    const std::string home = scratch;
    for (const char* sub : {"/data", "/cache", "/runtime", "/on", "/on/Pellory", "/off", "/off/Pellory"})
        ::mkdir((home + sub).c_str(), 0700);
    const std::string chosen = language.empty() ? std::string() : "Language=" + language + "\n";
    WriteFile(home + "/on/Pellory/Tarnwick.conf", "[General]\nchkSound.Checked=true\nchkTimed.Checked=true\n" + chosen);
    WriteFile(home + "/off/Pellory/Tarnwick.conf", "[General]\nchkSound.Checked=false\nchkTimed.Checked=true\n" + chosen);

    {
        MapWatch watch(display);
        const std::vector<Case> cases = {
            {"floor", floor, ChildEnvironment(home, home + "/on", display)},
            {"game, sound on", game, ChildEnvironment(home, home + "/on", display)},
            {"game, sound off", game, ChildEnvironment(home, home + "/off", display)},
        };
        std::printf("game %s\nfloor %s\ndisplay %s%s, %u processors\n", game.c_str(), floor.c_str(), display.c_str(),
                    xvfb > 0 ? " (Xvfb of its own)" : "", std::thread::hardware_concurrency());
        Measure(watch, cases, 1);  // warms the page cache and fontconfig's

        std::string load = LoadAverage();
        Report("idle", Measure(watch, cases, runs), load);
        // Once the cue player is loaded (a second of idle after the first paint, with Play Sound on).
        const Figures settled = Measure(watch, {cases[1]}, 3, 2500);
        std::printf("  resident memory 2.5 s after, sound on, median of 3: %.1f MB\n",
                    Median(settled.mb.at("game, sound on")));
        if (!idleOnly) {
            std::vector<pid_t> busy;
            for (int i = 0; i < 2; ++i) {
                const pid_t pid = ::fork();
                if (pid == 0) {
                    volatile unsigned long n = 0;
                    for (;;)
                        n = n + 1;
                }
                busy.push_back(pid);
            }
            load = LoadAverage();
            const Figures loaded = Measure(watch, cases, runs);
            for (const pid_t pid : busy)
                End(pid);
            Report("with two busy loops", loaded, load);
        }
    }
    if (xvfb > 0) {
        // Asked, not killed: it removes its lock file and socket on the way out.
        ::kill(xvfb, SIGTERM);
        ::waitpid(xvfb, nullptr, 0);
    }
    std::system(("rm -rf '" + home + "'").c_str());
    return 0;
}
