"""Plays a game by keyboard under Orca and checks Orca's own record of what it spoke.

Run by scripts/orcacheck, which starts the game under Xvfb with a window manager and
Orca on a private accessibility bus; needs Debian's python3-gi and gir1.2-atspi-2.0
(run it with /usr/bin/python3). `play WORDS NAME` plays: Ctrl+D (today's grid), a word
the grid holds typed and entered, the same word again (refused), Alt+H, Stop (Shift+Tab,
Space), the name prompt, the high-score table, Ctrl+Shift+C, then a word typed after
the game. The grid is read over AT-SPI only to choose the word. `check LOG WORD NAME`
reads Orca's debug log and fails (exit 1) when an expected line was not spoken exactly once.
"""

import re
import subprocess
import sys
import time
from collections import Counter

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from keyboardgame import trace  # noqa: E402
from screenreader import children, find, game_window, pump  # noqa: E402

GRID = 11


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

    key("ctrl+d")
    table = find(window, "table")
    cells = children(table)
    letters = {(i % GRID, i // GRID): cells[i].get_name() for i in range(GRID * GRID)}
    have = Counter(letters.values())
    found = [w for w in words if not Counter(w) - have and trace(letters, w)]
    if not found:
        sys.exit("no word of the list can be walked on this grid")
    word = max(found, key=lambda w: (len(w), w))
    with open(chosen_file, "w", encoding="ascii") as f:
        f.write(word)

    type_text(word.lower())
    key("Return")               # accepted
    type_text(word.lower())
    key("Return")               # refused: entered before
    key("alt+h")                # Shuffle
    key("shift+Tab", "space")   # Stop
    pump(2)                     # the name prompt takes keys after a still moment
    key("ctrl+a")
    type_text(name)
    key("Return")               # the prompt
    pump(1)
    key("Down", "Up")           # the table: a row away and back
    key("Return")               # the table closes
    key("ctrl+shift+c")         # Copy Result
    type_text("cat")
    key("Return")               # no game runs
    pump(2)


def spoken(log):
    lines = []
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            # Python's quoting: in double quotes when the text holds an apostrophe.
            m = re.search(r"SPEECH OUTPUT: (['\"])(.*?)\1\s*(?:\{|$)", line)
            if m:
                lines.append(m.group(2))
    return lines


def check(log, word, name):
    lines = spoken(log)
    points = {4: 60, 5: 100, 6: 150, 7: 210}[len(word)]
    expected = [
        ("the day's grid", r"New game on today's grid, \d{4}-\d\d-\d\d: this game is (your result|practice), 5 minutes"),
        ("the word accepted", rf"{word}, {points} points, score {points}"),
        ("the word refused", r"You have already entered that word!"),
        ("the shuffle", r"Letters shuffled"),
        ("the end", rf"Game over\. Score: {points}, 1 word\."),
        ("the new row of the table", rf"Rank 1, score {points}, {name}\b"),
        ("the result copied", r"Result copied"),
        ("a word typed after the game", r"No game is running"),
    ]
    print("== What Orca spoke")
    for line in lines:
        print("  ", line)
    print("== Each expected line, spoken once")
    failed = False
    for what, pattern in expected:
        count = sum(len(re.findall(pattern, line)) for line in lines)
        verdict = "ok" if count == 1 else ("UNSPOKEN" if count == 0 else f"SPOKEN {count} TIMES")
        failed |= count != 1
        print(f"   {verdict:18} {what}: {pattern}")
    bad = sum(1 for line in open(log, encoding="utf-8", errors="replace") if "bad content sent to speak" in line)
    print(f"   ({bad} utterances Orca refused as bad content)")
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1] == "play":
        play(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        with open(sys.argv[3], encoding="ascii") as f:
            chosen = f.read().strip()
        sys.exit(check(sys.argv[2], chosen, sys.argv[4]))
