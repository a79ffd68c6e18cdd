"""Plays two Tarnwick games in a row by keyboard alone and prints what a screen reader was told.

Run by scripts/keyboardgame, which starts the game under Xvfb with a window manager on
an accessibility bus; needs Debian's python3-gi and gir1.2-atspi-2.0 (run it with
/usr/bin/python3). The grid is read as a reader reads it (AT-SPI); every key goes to
the window through xdotool. The first game: Alt+G, words typed in the word box and on
the grid, Backspace, Escape, Ctrl+arrows and Space, Enter, Stop and the name prompt.
The second, at once: Alt+G with a letter right behind it, words, then letters and
Enter typed on while the clock runs out; the prompt and the table are answered after
a still moment. The clock's and the end's notifications are logged as they come.
"""

import subprocess
import sys
import time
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
timeline = []  # (seconds, line): notifications, dialogs taking the focus, Enter pressed
descriptions = []  # the word box's description changes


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
    if kind.startswith("object:state-changed:showing"):
        if role == "notification" and event.detail1 == 1:
            timeline.append((time.monotonic(), f"{kind:36} notification \"{name}\""))
        return
    if "description" in kind and role == "text" and name == "Word":
        descriptions.append(src.get_description())
    if kind.startswith("object:state-changed:focused") and event.detail1 == 1:
        window = src
        while window is not None and window.get_role_name() not in ("dialog", "frame", "window"):
            window = window.get_parent()
        if window is not None and window.get_role_name() == "dialog":
            timeline.append((time.monotonic(), f"{kind:36} {role} \"{name}\" in dialog \"{window.get_name()}\""
                                               + (f", description \"{window.get_description()}\""
                                                  if window.get_description() else "")))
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
                 "object:state-changed:focused", "object:state-changed:showing"):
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
    # After Stop the prompt takes keys at once; the table once the keyboard has been still for
    # half a second since it showed.
    first_game = (accepted, score_of(window))
    timeline.clear()
    key("shift+Tab", "space")
    pump(1.0)
    key("ctrl+a")
    type_text(name)
    key("Return")
    pump(1.5)
    key("Return")
    pump(1.0)
    first_end = list(timeline)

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
    print()
    print(f"== Game 1 ended by Stop: words {', '.join(first_game[0])}; {first_game[1]}")
    print("== What the bus carried at its end")
    show_timeline(first_end)

    second_game(window, words)
    listener.deregister("object:state-changed:focused")


def score_of(window):
    return next((l.get_name() for l in labels(window) if (l.get_name() or "").startswith("Score")), "?")


def label_named(window, prefix):
    return next((l for l in labels(window) if (l.get_name() or "").startswith(prefix)), None)


def show_timeline(lines):
    for at, line in lines:
        print(f"    {at - lines[0][0]:7.2f} s  {line}" if lines else "")


def prompt_open():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tarnwick$"],
                          capture_output=True).returncode == 0


def second_game(window, words):
    """At once after the first: Alt+G with a letter behind it, words, then typing on as the clock runs out."""
    print()
    print("== Game 2, right after the table closed: Alt+G and an E typed in the same breath")
    timeline.clear()
    descriptions.clear()
    subprocess.run(["xdotool", "key", "--delay", "0", "alt+g", "e"], check=True)
    pump(0.5)
    box = find(window, "text", "Word")
    typed = Atspi.Text.get_text(box, 0, -1) if box else "?"
    print("keys: alt+g e (no pause); the word box then holds:", repr(typed))
    table = find(window, "table")
    cells = children(table)
    letters = {(i % GRID, i // GRID): cells[i].get_name() for i in range(GRID * GRID)}
    key("Escape")
    have = Counter(letters.values())
    found = sorted((w for w in words if not Counter(w) - have and trace(letters, w)), key=lambda w: (-len(w), w))
    # Four words, then the same refusal twice (too short): each result should be one change.
    results = 0
    for word in found[:4] + [found[4][:2], found[4][:2]]:
        type_text(word.lower())
        key("Return")
        results += 1
    listbox = find(window, "list", "Found words")
    accepted = [c.get_name() for c in children(listbox)]
    score = score_of(window)
    print("words accepted (list box over AT-SPI):", ", ".join(accepted), "|", score)
    told = [d for d in descriptions if d]
    print(f"results told: {results} submissions, {len(told)} description changes of the word box with an outcome"
          f" ({', '.join(repr(d) for d in told)}); {len(descriptions) - len(told)} more emptied it as the"
          " status line cleared")

    # The clock runs down; from 0:03 letters and an Enter now and then are typed on through its end.
    while True:
        timer = next((l for l in labels(window) if ":" in (l.get_name() or "")
                      and (l.get_name() or "")[0].isdigit()), None)
        if timer is not None and timer.get_name() in ("0:03", "0:02", "0:01", "0:00"):
            break
        pump(0.2)
    # One xdotool types them all, 80 ms apart, so the pace is the typist's, not this script's.
    burst = "rtaba\nsorte\nlines\nratio\ndents\nbeast\norbit\nhints\nstore\nmints\n" * 2
    print(f"keys from {timer.get_name()}: {burst!r} typed about 80 ms apart, on through the end of the clock")
    timeline.append((time.monotonic(), "typing began"))
    # xdotool waits half its delay after a key's press and half after its release.
    typing = subprocess.Popen(["xdotool", "type", "--delay", "160", burst])
    seen = None
    while typing.poll() is None:
        if seen is None and prompt_open():
            seen = time.monotonic()
            timeline.append((seen, "the name prompt is on the screen (xdotool)"))
        pump(0.05)
    timeline.append((time.monotonic(), "typing ended"))
    if seen is None:
        print("the prompt did not show while the keys were typed")
    pump(1.5)
    print("keys: Return (after a still moment: the name the prompt shows)")
    key("Return")
    pump(1.5)
    print("keys: Return (the table)")
    key("Return")
    pump(1.0)
    print()
    print(f"== Game 2 ended by the clock: words {', '.join(accepted)}; {score}")
    print("== What the bus carried for the clock and the end")
    show_timeline([(at, line) for at, line in timeline])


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
