"""What a screen reader gets from a running Tarnwick, read over the AT-SPI bus.

Run by scripts/screenreader, which starts the game under Xvfb on an accessibility
bus; needs Debian's python3-gi and gir1.2-atspi-2.0 (run it with /usr/bin/python3).
Plays one accepted word through the accessibility interfaces and the X pointer,
then prints the main window's accessible tree, the name changes a reader was told
of, and the Tab chain both ways.
"""

import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

GRID = 11


def pump(seconds):
    """Lets events arrive for @p seconds."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find(node, role, name=None):
    if node.get_role_name() == role and (name is None or node.get_name() == name):
        return node
    if node.get_role_name() == "table":
        return None  # its 121 cells hold nothing else
    for child in children(node):
        found = find(child, role, name)
        if found:
            return found
    return None


def game_window(timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app and (app.get_name() or "").lower() == "tarnwick":
                app.set_cache_mask(Atspi.Cache.NONE)  # read names as they are now
                for window in children(app):
                    if "words in dictionary" in (window.get_name() or ""):
                        return window
        pump(0.25)
    sys.exit("no Tarnwick window on the accessibility bus")


def press(node):
    Atspi.Action.do_action(node, 0)
    pump(0.3)


def click(node):
    box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1"],
                   check=True)
    pump(0.15)


def describe(node):
    text = f"{node.get_role_name()} \"{node.get_name()}\""
    description = node.get_description()
    if description:
        text += f" ({description})"
    return text


def print_tree(node, depth=0):
    print("  " * depth + describe(node))
    kids = children(node)
    if node.get_role_name() == "table" and len(kids) > 4:
        for kid in kids[:3]:
            print("  " * (depth + 1) + describe(kid))
        print("  " * (depth + 1) + f"... {len(kids)} cells in all")
        return
    for kid in kids:
        print_tree(kid, depth + 1)


def find_word(letters, words):
    """Three touching distinct cells that spell a word of the list, as (column, row) pairs."""
    cells = [(c, r) for c in range(GRID) for r in range(GRID)]

    def touching(a, b):
        return a != b and abs(a[0] - b[0]) <= 1 and abs(a[1] - b[1]) <= 1

    for a in cells:
        for b in cells:
            if not touching(a, b):
                continue
            for c in cells:
                if c != a and touching(b, c):
                    word = letters[a] + letters[b] + letters[c]
                    if word.lower() in words:
                        return [a, b, c], word
    return None, None


def focused(window):
    """The focused control, found by its state."""

    def walk(node):
        role = node.get_role_name()
        if node.get_state_set().contains(Atspi.StateType.FOCUSED) and role not in ("frame", "filler"):
            if role in ("table", "list"):
                for item in children(node):
                    if item.get_state_set().contains(Atspi.StateType.FOCUSED):
                        return f"{describe(node)}, {describe(item)}"
            return describe(node)
        if role in ("table", "list"):
            return None  # their items say focused whenever they are current
        for child in children(node):
            found = walk(child)
            if found:
                return found
        return None

    return walk(window) or "<nothing focused>"


def tab_chain(window, key, steps):
    """Presses @p key @p steps times; per step, what the focus events named and where the focus is."""
    announced = []

    def on_focus(event):
        if event.detail1 == 1:
            announced.append(describe(event.source))

    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")
    pump(0.3)
    chain = [("", focused(window))]
    for _ in range(steps):
        announced.clear()
        subprocess.run(["xdotool", "key", key], check=True)
        pump(0.4)
        chain.append((" / ".join(announced) or "(no focus event)", focused(window)))
    listener.deregister("object:state-changed:focused")
    return chain


def print_chain(title, chain):
    print(title)
    print(f"{'announced':56} | focused by state")
    for announced, state in chain:
        print(f"{announced:56} | {state}")
    print()


def main():
    wordlist = sys.argv[1]
    with open(wordlist, encoding="ascii", errors="replace") as f:
        words = {line.strip().strip("\0") for line in f if len(line.strip()) == 3}

    window = game_window(30)
    told = []

    def on_name(event):
        told.append(f"{event.source.get_role_name()} \"{event.source.get_name()}\"")

    listener = Atspi.EventListener.new(on_name)
    listener.register("object:property-change:accessible-name")

    press(find(window, "push button", "Generate"))
    table = find(window, "table")
    cells = children(table)
    letters = {(i % GRID, i // GRID): cells[i].get_name() for i in range(GRID * GRID)}
    path, word = find_word(letters, words)
    if not path:
        sys.exit("no three-letter word on this grid")
    for column, row in path:
        click(cells[row * GRID + column])
    press(find(window, "push button", "Submit"))
    pump(3.0)  # clock ticks, and the status line cleared after 2.5 s

    print(f"== Accessible tree of the main window after the word {word} was accepted")
    print_tree(window)
    print()
    print("== Name changes a reader was told of (object:property-change:accessible-name)")
    for line in dict.fromkeys(told):
        print(line)
    print()

    subprocess.run(["xdotool", "search", "--name", "words in dictionary", "windowfocus", "--sync"], check=True)
    pump(0.3)
    print_chain("== Tab from the word box, 11 times", tab_chain(window, "Tab", 11))
    print_chain("== Shift+Tab from the word box, 11 times", tab_chain(window, "shift+Tab", 11))
    listener.deregister("object:property-change:accessible-name")


if __name__ == "__main__":
    main()
