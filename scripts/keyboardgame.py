"""Plays a Tarnwick game by keyboard alone and prints what a screen reader was told.

Run by scripts/keyboardgame, which starts the game under Xvfb on an accessibility
bus; needs Debian's python3-gi and gir1.2-atspi-2.0 (run it with /usr/bin/python3).
The grid is read as a reader reads it (AT-SPI); every key goes to the window
through xdotool: Alt+G, words typed in the word box and on the grid, Backspace,
Escape, Ctrl+arrows and Space, Enter, Stop and the name prompt.
"""

import subprocess
import sys
from collections import Counter

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The bus is read as scripts/screenreader reads it.
from screenreader import children, find, game_window, pump  # noqa: E402

GRID = 11


def neighbours(cell):
    c, r = cell
    return {(c + dc, r + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1)
            if (dc or dr) and 0 <= c + dc < GRID and 0 <= r + dr < GRID}


def trace(letters, word):
    """The cells where a walk spelling @p word can end (an independent copy of the rule)."""
    ends = None
    for ch in word.upper():
        pool = {cell for cell, l in letters.items() if l == ch}
        ends = pool if ends is None else {c for e in ends for c in neighbours(e)} & pool
        if not ends:
            return set()
    return ends


events = []


def record(event):
    try:
        describe_event(event)
    except GLib.GError:
        pass  # gone before it was read (a dialog closing)


def describe_event(event):
    src = event.source
    role = src.get_role_name()
    name = src.get_name()
    kind = event.type
    extra = ""
    if kind.startswith("object:text-changed"):
        extra = f" \"{event.any_data}\""
    elif "description" in kind:
        extra = f" description \"{src.get_description()}\""
    elif kind.startswith("object:state-changed:focused"):
        if event.detail1 != 1:
            return
        extra = f" ({src.get_description()})" if src.get_description() else ""
    elif "accessible-name" in kind:
        extra = ""
    events.append(f"{kind:44} {role} \"{name}\"{extra}")


def key(*keys):
    print("keys:", " ".join(keys))
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)
    pump(0.3)


def type_text(text):
    """Types @p text a key at a time, letting each key's events arrive before the next."""
    print("typed:", text)
    for ch in text:
        subprocess.run(["xdotool", "type", ch], check=True)
        pump(0.15)
    pump(0.2)


def main():
    words_file, name = sys.argv[1], sys.argv[2]
    with open(words_file, encoding="ascii", errors="replace") as f:
        words = [w.strip().strip("\0").upper() for w in f]
    words = [w for w in words if len(w) >= 3 and w.isalpha() and w.isascii()]

    window = game_window(30)
    listener = Atspi.EventListener.new(record)
    for kind in ("object:text-changed:insert", "object:text-changed:delete",
                 "object:property-change:accessible-description", "object:property-change:accessible-name",
                 "object:state-changed:focused"):
        listener.register(kind)
    subprocess.run(["xdotool", "search", "--name", "words in dictionary", "windowfocus", "--sync"], check=True)
    pump(0.5)

    key("alt+g")
    pump(0.5)
    table = find(window, "table")
    cells = children(table)
    letters = {(i % GRID, i // GRID): cells[i].get_name() for i in range(GRID * GRID)}
    print("grid read over AT-SPI:")
    for r in range(GRID):
        print("   ", " ".join(letters[(c, r)] for c in range(GRID)))
    have = Counter(letters.values())
    found = [w for w in words if not Counter(w) - have and trace(letters, w)]
    traceable = len(found)
    found.sort(key=lambda w: (-len(w), w))
    print(f"{traceable} words of the list can be walked on this grid (counted here, apart from the game)")
    plan = [found[0], found[1], next(w for w in found if len(w) == 4), next(w for w in found if len(w) == 3)]
    listbox = find(window, "list", "Found words")

    events.clear()
    # One word typed, heard letter by letter; then one letter refused.
    first = plan[0]
    type_text(first.lower())
    key("Return")
    pump(0.5)
    heard_word = list(events)
    events.clear()
    start = plan[3][0]
    ends = trace(letters, start)
    reach = {c for e in ends for c in neighbours(e)}
    refused = next(ch for ch in "QZXJKVWYBFGPMUHCDLNRTSIOAE" if not any(letters[c] == ch for c in reach))
    type_text(start.lower() + refused.lower())
    pump(0.5)
    heard_refusal = list(events)
    key("Escape")

    # A word with a letter too many, taken back by Backspace.
    second = plan[1]
    ends = trace(letters, second)
    extra = next(letters[c] for e in sorted(ends) for c in sorted(neighbours(e)))
    type_text(second.lower() + extra.lower())
    key("BackSpace", "Return")

    # A word on the grid itself: Tab Tab to it, Ctrl+arrows to a first letter, Space, typed rest, Enter.
    third = plan[2]
    starts = sorted(c for c in letters if letters[c] == third[0] and walkable_from(letters, c, third))
    key("Tab", "Tab")
    events.clear()
    current = focused_cell(table)
    target = starts[0]
    moves = []
    dc, dr = target[0] - current[0], target[1] - current[1]
    moves += ["ctrl+Right" if dc > 0 else "ctrl+Left"] * abs(dc)
    moves += ["ctrl+Down" if dr > 0 else "ctrl+Up"] * abs(dr)
    if moves:
        key(*moves)
    key("space")
    type_text(third[1:].lower())
    heard_grid = list(events)
    key("Return")

    # The last word typed in the word box, where Enter left the focus.
    fourth = plan[3]
    type_text(fourth.lower())
    key("Return")
    pump(0.5)
    accepted = [c.get_name() for c in children(listbox)]
    print("words accepted (list box over AT-SPI):", ", ".join(accepted))
    print("score label:", [l.get_name() for l in labels(window) if (l.get_name() or "").startswith("Score")])

    # Stop is the control before the word box; the name prompt; Enter closes the table.
    key("shift+Tab", "space")
    pump(1.0)
    key("ctrl+a")
    type_text(name)
    key("Return")
    pump(1.0)
    key("Return")
    pump(1.0)

    print()
    print("== What a reader was told while a word was typed and submitted (" + first + ")")
    for line in heard_word:
        print("   ", line)
    print()
    print(f"== ... and while {start} was typed, then {refused}, which no walk can take")
    for line in heard_refusal:
        print("   ", line)
    print()
    print(f"== ... and on the grid: Ctrl+arrows to {third[0]}, Space, then {third[1:]} typed")
    for line in heard_grid:
        print("   ", line)
    listener.deregister("object:state-changed:focused")


def labels(node):
    out = []
    if node.get_role_name() == "label":
        out.append(node)
    if node.get_role_name() != "table":
        for child in children(node):
            out += labels(child)
    return out


def walkable_from(letters, cell, word):
    ends = {cell}
    for ch in word[1:]:
        ends = {c for e in ends for c in neighbours(e) if letters[c] == ch}
        if not ends:
            return False
    return True


def focused_cell(table):
    for i, cell in enumerate(children(table)):
        if cell.get_state_set().contains(Atspi.StateType.FOCUSED):
            return (i % GRID, i // GRID)
    return (0, 0)


if __name__ == "__main__":
    main()
