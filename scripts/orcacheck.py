"""Plays a game by keyboard under Orca and checks Orca's own record of what it spoke.

Run by scripts/orcacheck, which starts the game under Xvfb with a window manager and
Orca on a private accessibility bus; needs Debian's python3-gi and gir1.2-atspi-2.0
(run it with /usr/bin/python3). `play WORDS NAME OUT` plays the steps of play() by
keyboard and writes the word it chose and the time each step began to OUT; the grid is
read over AT-SPI only to choose the word. `check LOG OUT NAME` reads Orca's debug log
step by step and fails (exit 1) when an expected line was not spoken as often as it
should be (once, or never).
"""

import re
import subprocess
import sys
from datetime import datetime
from collections import Counter

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from keyboardgame import trace  # noqa: E402
from screenreader import children, find, game_window, pump  # noqa: E402

GRID = 11


MARKS = []  # (time of day as Orca's log writes it, step)
SEEDED = ["1000", "50"]  # the scores of the table the game starts with, in its order (text order)


def mark(step):
    """Where a step begins, by the clock Orca's log is stamped with."""
    print("step:", step, flush=True)
    pump(0.5)
    MARKS.append((datetime.now().strftime("%H:%M:%S.%f"), step))


def key(*keys):
    print("keys:", " ".join(keys), flush=True)
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)
    pump(1.5)  # time for Orca to speak before the next step


def type_text(text):
    print("typed:", text, flush=True)
    for ch in text:
        subprocess.run(["xdotool", "type", ch], check=True)
        pump(0.25)


def play(words_file, name, chosen_file):
    with open(words_file, encoding="ascii", errors="replace") as f:
        words = [w.strip().strip("\0").upper() for w in f]
    words = [w for w in words if 4 <= len(w) <= 7 and w.isalpha() and w.isascii()]
    window = game_window(30)
    subprocess.run(["xdotool", "search", "--name", "words in dictionary", "windowactivate", "--sync"], check=True)
    pump(2)

    mark("day")
    key("ctrl+d")
    table = find(window, "table")
    cells = children(table)
    letters = {(i % GRID, i // GRID): cells[i].get_name() for i in range(GRID * GRID)}
    have = Counter(letters.values())
    found = [w for w in words if not Counter(w) - have and trace(letters, w)]
    if not found:
        sys.exit("no word of the list can be walked on this grid")
    word = max(found, key=lambda w: (len(w), w))

    mark("accept")
    type_text(word.lower())
    key("Return")
    mark("refuse")
    type_text(word.lower())
    key("Return")               # entered before
    mark("shuffle")
    key("alt+h")
    mark("stop")
    key("shift+Tab", "space")   # Stop, and the name prompt opens
    pump(2)                     # it takes keys after a still moment
    key("ctrl+a")
    type_text(name)
    mark("table")
    key("Return")               # the prompt: the table opens
    pump(1)
    mark("table down")
    key("Down")
    mark("table closes")
    key("Return")
    mark("copy")
    key("ctrl+shift+c")
    mark("typed after")
    type_text("cat")
    key("Return")
    pump(1)
    mark("review")
    key("F3")
    pump(2)
    key("Escape")
    mark("keys")
    key("F1")
    pump(1)
    mark("keys down")
    key("Down")
    key("Escape")
    mark("menu")
    key("shift+F10")
    key("Escape")
    mark("statistics")
    key("F4")
    pump(5)  # the module and the history load first: on a busy machine 2 s was seen too short
    mark("statistics tab")
    key("Tab")                  # Close
    key("Tab")                  # the first figure
    key("Escape")
    mark("end")
    pump(1)
    with open(chosen_file, "w", encoding="ascii") as f:
        f.write(word + "\n")
        for when, step in MARKS:
            f.write(f"{when} {step}\n")


def spoken(log):
    """(time, text) of each utterance."""
    lines = []
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            # Python's quoting: in double quotes when the text holds an apostrophe.
            m = re.search(r"^([0-9:.]+) - SPEECH OUTPUT: (['\"])(.*?)\2\s*(?:\{|$)", line)
            if m:
                lines.append((m.group(1), m.group(3)))
    return lines


def check(log, played, name):
    word, *marks = played.splitlines()
    marks = [m.split(" ", 1) for m in marks]
    points = {4: 60, 5: 100, 6: 150, 7: 210}[len(word)]
    rank = 1 + sum(score <= str(points) for score in SEEDED)
    below = SEEDED[rank - 1] if rank - 1 < len(SEEDED) else None
    # (step, what, pattern, times): each pattern is spoken exactly that often within its step.
    expected = [
        ("day", "the day's grid",
         r"New game on today's grid, \d{4}-\d\d-\d\d: this game is (your result|practice), 5 minutes", 1),
        ("accept", "the word accepted", rf"{word}, {points} points, score {points}", 1),
        ("refuse", "the word refused", r"You have already entered that word!", 1),
        ("shuffle", "the shuffle", r"Letters shuffled", 1),
        ("stop", "the end, with the prompt", rf"Game over\. Score: {points}, 1 word\.", 1),
        ("table", "the table opens on the new row", rf"Rank {rank}, score {points}, {name}\b", 1),
        ("table down", "the row below", rf"Rank {rank + 1}, score {below}\b" if below else "Rank", 1 if below else 0),
        ("table down", "not the new row again", rf"Rank {rank}, score {points}", 0),
        ("copy", "the result copied", r"Result copied", 1),
        ("typed after", "a word typed after the game", r"No game is running", 1),
        ("review", "the first word's path", r"column \d+, row \d+", 1),
        ("keys", "the first key, on opening", r"Alt\+G", 1),
        ("keys", "no key row read as expanded", r"\bexpanded\b", 0),
        ("keys down", "the next key", r"Ctrl\+D", 1),
        ("keys down", "no key row read as expanded", r"\bexpanded\b", 0),
        ("menu", "the menu", r"^(notification )?Menu\.?$", 1),
        ("statistics tab", "a figure by Tab, with its caption", r"Games played: \d+", 1),
    ]
    lines = spoken(log)
    bounds = {step: (start, marks[i + 1][0] if i + 1 < len(marks) else "99") for i, (start, step) in enumerate(marks)}
    print("== What Orca spoke")
    for when, text in lines:
        steps = [step for step, (start, end) in bounds.items() if start <= when < end]
        print(f"   {(steps[0] if steps else ''):15} {text}")
    print("== Each expected line, as often as it should be")
    failed = False
    for step, what, pattern, times in expected:
        start, end = bounds[step]
        count = sum(len(re.findall(pattern, text)) for when, text in lines if start <= when < end)
        if count == times:
            verdict = "ok"
        else:
            verdict = "UNSPOKEN" if count == 0 else f"SPOKEN {count}x"
            failed = True
        print(f"   {verdict:16} {step}: {what}: {pattern}")
    bad = sum(1 for line in open(log, encoding="utf-8", errors="replace") if "bad content sent to speak" in line)
    print(f"   ({bad} utterances Orca refused as bad content)")
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1] == "play":
        play(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        with open(sys.argv[3], encoding="ascii") as f:
            played = f.read()
        sys.exit(check(sys.argv[2], played, sys.argv[4]))
