#!/usr/bin/python3
"""Windows opened from the game, timed and weighed from outside the process.

    bench/bench_windows.py --game DIR [--game DIR ...] [--runs N] [--only CASE,...]

Each DIR holds a Release build's executable `tarnwick` with its modules beside
it (copied there, so the high-score table beside it is the bench's own). Every
case runs each game in turn in a fresh temporary home (HOME and the XDG folders
point there, so the player's own files are never read), on an Xvfb of its own
(display :34 unless --display) with no window manager, Play Sound off:

  stats       a history of 20,000 games (made by gen_history.py), one of 50
              and an empty one: F4 to the Statistics window mapped, the
              resident memory before, while open (1 s after) and after it
              closed (1 s after). 50 games draw every chart and list as
              20,000 do: what 20,000 hold above them is what their size costs.
  scores      a table of 100,000 rows (gen_highscores.py) and an empty one:
              Scores to the table mapped, and a game's end (Enter in the name
              prompt to the table mapped); peak memory (VmHWM).
  about       About opened and closed 1,000 times: memory every 200 openings.
  picks       10,000 arrow picks on a game's grid (Timed off), then About to
              its window mapped; beside it About with no pick. Then Escape
              lets the word go, and the memory once About has closed again.

A window's moment is the X server's MapNotify, told by bench_mapwatch (an
event, not a poll). Times are medians of --runs openings.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import queue

HERE = os.path.dirname(os.path.abspath(__file__))
WRAP = []  # a program the game runs under (--wrap "heaptrack -o FILE"), to find what grows


class Watch:
    """bench_mapwatch's lines, as (kind, ns, window, title)."""

    def __init__(self, program, env):
        self.proc = subprocess.Popen([program], stdout=subprocess.PIPE, env=env, text=True)
        self.events = queue.Queue()
        first = self.proc.stdout.readline()
        if not first.startswith("ready"):
            sys.exit("bench_windows: bench_mapwatch did not start")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            parts = line.rstrip("\n").split(" ", 3)
            kind, ns, window = parts[0], int(parts[1]), parts[2]
            self.events.put((kind, ns, window, parts[3] if len(parts) > 3 else ""))

    def drain(self):
        while not self.events.empty():
            self.events.get_nowait()

    def wait_map(self, title_start, timeout=60):
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError("no window " + title_start)
            try:
                kind, ns, window, title = self.events.get(timeout=left)
            except queue.Empty:
                raise TimeoutError("no window " + title_start)
            if kind == "map" and title.startswith(title_start):
                return ns, window

    def wait_unmap(self, window, timeout=60):
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError("window stays " + window)
            try:
                kind, ns, w, _ = self.events.get(timeout=left)
            except queue.Empty:
                raise TimeoutError("window stays " + window)
            if kind == "unmap" and w == window:
                return ns

    def close(self):
        self.proc.kill()
        self.proc.wait()


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def rss_mb(pid, field="VmRSS"):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    return -1.0


class Game:
    """One run of a game in a temporary home of its own."""

    def __init__(self, folder, display, watch, sound=False, timed=True, history=None, table=None):
        self.home = tempfile.mkdtemp(prefix="tarnwick-bench-")
        self.bin = os.path.join(self.home, "bin")
        shutil.copytree(folder, self.bin, ignore=shutil.ignore_patterns("*.high", "*.pending", "*.lock"))
        data = os.path.join(self.home, "data", "Pellory", "Tarnwick")
        config = os.path.join(self.home, "config", "Pellory")
        os.makedirs(data)
        os.makedirs(config)
        os.makedirs(os.path.join(self.home, "runtime"), mode=0o700)
        with open(os.path.join(config, "Tarnwick.conf"), "w") as conf:
            conf.write("[General]\nchkSound.Checked=%s\nchkTimed.Checked=%s\ntxtName.Text=Bench\n"
                       % ("true" if sound else "false", "true" if timed else "false"))
        if history:
            shutil.copy(history, os.path.join(data, "tarnwick.history"))
        if table:
            shutil.copy(table, os.path.join(self.bin, "tarnwick.high"))
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_DATA_HOME=os.path.join(self.home, "data"), XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"), DISPLAY=display, QT_QPA_PLATFORM="xcb")
        self.watch = watch
        watch.drain()
        self.proc = subprocess.Popen(WRAP + [os.path.join(self.bin, "tarnwick")], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, self.window = watch.wait_map("Tarnwick")
        time.sleep(1.5)  # past the first paint and the idle second
        self.focus()

    def focus(self):
        xdo("windowfocus", "--sync", self.window)

    def rss(self, field="VmRSS"):
        return rss_mb(self.proc.pid, field)

    def open_timed(self, keys, title):
        """ms from the keys sent to the window mapped, and that window."""
        self.watch.drain()
        sent = time.monotonic_ns()
        xdo("key", *keys)
        at, window = self.watch.wait_map(title)
        return (at - sent) / 1e6, window

    def close_dialog(self, window, key="Escape"):
        # Without a window manager a dialog may not have the keyboard yet: given it, and asked again.
        for attempt in range(5):
            subprocess.run(["xdotool", "windowfocus", "--sync", window], stderr=subprocess.DEVNULL)
            xdo("key", key)
            try:
                self.watch.wait_unmap(window, timeout=3)
                break
            except TimeoutError:
                if attempt == 4:
                    raise
        self.focus()

    def end(self):
        # Under a wrapper the game is asked to quit, so the wrapper writes what it saw.
        if WRAP:
            xdo("windowfocus", "--sync", self.window)
            xdo("key", "alt+F4")
            try:
                self.proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                pass
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def case_stats(folder, args, watch, sizes):
    out = {}
    for label, history in sizes:
        times, before, opened, after = [], [], [], []
        game = Game(folder, args.display, watch, history=history)
        # RssAnon beside VmRSS: what the process holds of its own, apart from the
        # libraries' code, which the kernel can take back and read again.
        anon = lambda: game.rss("RssAnon")
        for _ in range(args.runs):
            before.append((game.rss(), anon()))
            ms, window = game.open_timed(["F4"], "Statistics")
            times.append(ms)
            time.sleep(1)
            opened.append((game.rss(), anon()))
            game.close_dialog(window)
            time.sleep(1)
            after.append((game.rss(), anon()))
        game.end()
        out[label] = dict(ms=statistics.median(times), before=before[0][0], open=max(opened)[0], after=after[-1][0],
                          before_anon=before[0][1], open_anon=max(opened)[1], after_anon=after[-1][1],
                          first_after=after[0][0], first_after_anon=after[0][1])
    return out


def case_scores(folder, args, watch, sizes):
    out = {}
    for label, table in sizes:
        game = Game(folder, args.display, watch, table=table)
        times = []
        for _ in range(args.runs):
            ms, window = game.open_timed(["alt+e"], "Highscore")
            times.append(ms)
            game.close_dialog(window)
        ends = []
        for _ in range(args.runs):
            xdo("key", "alt+g")
            time.sleep(0.3)
            game.watch.drain()
            # Stop has no key of its own: clicked where the design puts it.
            xdo("mousemove", "--window", game.window, "340", "400", "click", "1")
            _, prompt = watch.wait_map("Tarnwick")
            xdo("windowfocus", "--sync", prompt)
            time.sleep(0.8)  # keys come to the prompt only once it has stood still
            ms, window = game.open_timed(["Return"], "Highscore")
            ends.append(ms)
            time.sleep(0.8)  # the table, too, takes keys only once it has stood still
            game.close_dialog(window)
        out[label] = dict(scores=statistics.median(times), end=statistics.median(ends), peak=game.rss("VmHWM"))
        game.end()
    return out


def case_about(folder, args, watch):
    game = Game(folder, args.display, watch)
    marks = [game.rss()]
    times = []
    for i in range(1, args.about + 1):
        ms, window = game.open_timed(["alt+a"], "About")
        times.append(ms)
        game.close_dialog(window)
        if i % 200 == 0:
            time.sleep(0.3)
            marks.append(game.rss())
    game.end()
    return dict(marks=marks, first=times[0], median=statistics.median(times))


def case_picks(folder, args, watch):
    out = {}
    for picks in (0, args.picks):
        game = Game(folder, args.display, watch, timed=False)
        xdo("key", "alt+g")
        time.sleep(0.5)
        # The grid has the focus once clicked; Ctrl+arrow moves there without picking.
        xdo("mousemove", "--window", game.window, "175", "217", "click", "1")
        keys = ["Right", "Down", "Left", "Up"]
        sent = 0
        start = time.monotonic()
        while sent < picks:
            batch = [keys[(sent + i) % 4] for i in range(min(500, picks - sent))]
            xdo("key", "--delay", "0", *batch)
            sent += len(batch)
        spent = time.monotonic() - start
        time.sleep(1)
        rss = game.rss()
        times = []
        for _ in range(args.runs):
            ms, window = game.open_timed(["alt+a"], "About")
            times.append(ms)
            game.close_dialog(window)
        # The word let go (Escape on the grid), then a window closed, which gives freed memory back.
        xdo("key", "Escape")
        time.sleep(0.5)
        _, window = game.open_timed(["alt+a"], "About")
        game.close_dialog(window)
        time.sleep(1)
        out[picks] = dict(about=statistics.median(times), rss=rss, send_s=spent, cleared=game.rss())
        game.end()
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", action="append", required=True, help="folder with tarnwick and its modules")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--about", type=int, default=1000)
    parser.add_argument("--picks", type=int, default=10000)
    parser.add_argument("--display", default=":34")
    parser.add_argument("--mapwatch", default=None)
    parser.add_argument("--only", default="stats,scores,about,picks")
    parser.add_argument("--wrap", default="", help="run the game under this command, e.g. heaptrack")
    parser.add_argument("--data", default=None, help="folder for the generated history and table")
    args = parser.parse_args()
    mapwatch = args.mapwatch or shutil.which("bench_mapwatch") or os.path.join(args.game[0], "bench_mapwatch")
    xvfb = None
    if subprocess.run(["xdpyinfo", "-display", args.display], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stderr=subprocess.DEVNULL)
        time.sleep(1)
    env = dict(os.environ, DISPLAY=args.display)
    os.environ["DISPLAY"] = args.display
    watch = Watch(mapwatch, env)
    data = args.data or tempfile.mkdtemp(prefix="tarnwick-bench-data-")
    history = os.path.join(data, "history-20000")
    small = os.path.join(data, "history-50")
    table = os.path.join(data, "table-100000.high")
    if not os.path.exists(history):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_history.py"), history, "20000"], check=True)
    if not os.path.exists(small):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_history.py"), small, "50"], check=True)
    if not os.path.exists(table):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_highscores.py"), table, "100000"], check=True)
    only = args.only.split(",")
    WRAP.extend(args.wrap.split())
    try:
        with open("/proc/loadavg") as load:
            print("load average before:", load.read().split()[:3])
        for folder in args.game:
            print(f"== {folder}")
            if "stats" in only:
                r = case_stats(folder, args, watch, [("empty", None), ("50", small), ("20,000", history)])
                for label, v in r.items():
                    print(f"stats {label:>7}: F4 {v['ms']:.0f} ms; RSS before {v['before']:.1f} MB, "
                          f"open {v['open']:.1f} MB, after {v['after']:.1f} MB "
                          f"({v['first_after']:.1f} after the first); anonymous {v['before_anon']:.1f} / "
                          f"{v['open_anon']:.1f} / {v['after_anon']:.1f} MB ({v['first_after_anon']:.1f})")
            if "scores" in only:
                r = case_scores(folder, args, watch, [("empty", None), ("100,000", table)])
                for label, v in r.items():
                    print(f"scores {label:>7}: Scores {v['scores']:.0f} ms; a game's end {v['end']:.0f} ms; "
                          f"peak RSS {v['peak']:.1f} MB")
            if "about" in only:
                v = case_about(folder, args, watch)
                print(f"about x{args.about}: RSS every 200: " + ", ".join(f"{m:.1f}" for m in v["marks"])
                      + f" MB; first {v['first']:.0f} ms, median {v['median']:.0f} ms")
            if "picks" in only:
                r = case_picks(folder, args, watch)
                for picks, v in r.items():
                    print(f"picks {picks:>6}: then About {v['about']:.0f} ms; RSS {v['rss']:.1f} MB "
                          f"(keys sent in {v['send_s']:.1f} s); the word let go: RSS {v['cleared']:.1f} MB")
            sys.stdout.flush()
    finally:
        watch.close()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
