"""Types letters into a running Tarnwick the way a player on a real keyboard layout does.

Run by scripts/deadkeys, which sets the X layout, chooses the game's language in its
settings and starts the game under Xvfb on an accessibility bus; needs Debian's
python3-gi and gir1.2-atspi-2.0 (run it with /usr/bin/python3).
Arguments: the layout's name (for the report), then cases, each "KEYS=TILES": the keys
sent with xdotool (keysyms, space between keys, as the player presses them: a dead key
then a letter, a direct key, a compose sequence) and the tiles that must arrive. Before
each case the word is cleared with Escape; what arrived is read back over AT-SPI: the
letters the word box gained, and the letter a "No X on the grid" or "No X next to the
word" told as its description named. Every keysym must be on the layout, so xdotool presses the layout's
own key and never a spare key it remaps. Prints one line per case; exits 1 if any
arrived wrong.
"""

import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from screenreader import children, find, game_window, pump  # noqa: E402

GRID = 11

statuses = []  # the word box's descriptions the bus told of, in order: a refusal is told there


def on_description(event):
    try:
        if event.source.get_role_name() == "text":
            statuses.append(event.source.get_description() or "")
    except Exception:  # gone before it was read
        pass


def layout_keysyms():
    """The keysyms the current layout's keys carry."""
    table = subprocess.run(["xmodmap", "-pke"], capture_output=True, text=True, check=True).stdout
    syms = set()
    for line in table.splitlines():
        syms.update(line.partition("=")[2].split())
    return syms


def main():
    layout, cases = sys.argv[1], sys.argv[2:]
    window = game_window(30)
    listener = Atspi.EventListener.new(on_description)
    listener.register("object:property-change:accessible-description")
    # Alt+G sent before the window has the keyboard is lost: try again until the grid fills.
    for _ in range(5):
        subprocess.run(["xdotool", "search", "--name", "words in dictionary", "windowactivate", "--sync"], check=True)
        pump(0.5)
        subprocess.run(["xdotool", "key", "alt+g"], check=True)
        pump(1.0)
        cells = children(find(window, "table"))
        if cells[0].get_name() != "empty":
            break
    grid = {cells[i].get_name() for i in range(GRID * GRID)}
    box = find(window, "text", "Word")
    on_layout = layout_keysyms()
    wrong = 0
    for case in cases:
        keys, _, tiles = case.rpartition("=")
        missing = [k.split("+")[-1] for k in keys.split() if k.split("+")[-1] not in on_layout]
        if missing:
            print(f"    {keys:24} not on the layout {layout}: {' '.join(missing)}")
            wrong += 1
            continue
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        pump(0.3)
        statuses.clear()
        subprocess.run(["xdotool", "key", "--delay", "80", *keys.split()], check=True)
        pump(0.6)
        got = Atspi.Text.get_text(box, 0, -1)
        # A letter the grid lacks, or one not next to the word, is named by the refusal.
        refused = [s for s in statuses if s.startswith("No ")]
        if refused:
            got += refused[-1].split()[1]
        ok = got == tiles
        wrong += not ok
        on_grid = "" if all(t in grid for t in tiles) else " (not all on the grid)"
        print(f"    {keys:24} expected {tiles:4} arrived {got or '(nothing)':10}"
              f"{'ok' if ok else 'WRONG'}{on_grid}")
        sys.stdout.flush()
    listener.deregister("object:property-change:accessible-description")
    sys.exit(1 if wrong else 0)


main()
