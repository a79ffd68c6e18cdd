#!/usr/bin/env python3
"""Writes app/startup.ld: the game's functions its start runs, in one output
section before the rest of the code, so the start maps a few pages of the
executable's code rather than most of them (the kernel maps a touched page's
neighbours too). Needs a build compiled with -ffunction-sections (the default
here) and a callgrind profile of a start:

  valgrind --tool=callgrind --callgrind-out-file=/tmp/start.cg build-bench/tarnwick &
  # once the window shows (a few seconds under valgrind):
  callgrind_control -d; kill %1
  bench/startup_order.py build-bench/tarnwick /tmp/start.cg.1 > app/startup.ld

A name that no longer matches any function is simply left out by the linker:
a stale list costs memory at start, never correctness.
"""
import re
import subprocess
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, profile = sys.argv[1], sys.argv[2]
    annotated = subprocess.run(["callgrind_annotate", "--threshold=100", "--show-percs=no", profile],
                               capture_output=True, text=True, check=True).stdout
    # Lines look like "  17,924  ???:Name(args) [/path/to/binary]".
    hot = []
    for line in annotated.splitlines():
        m = re.match(r"^\s*[\d,]+\s+\S*?:(.*) \[(.*)\]$", line)
        # Valgrind names no object for code it cannot place in a file's mapping
        # (the word lists' segment confuses it); the names are looked up in the binary anyway.
        if m and (m.group(2).endswith("/" + binary.split("/")[-1]) or m.group(2) == "???"):
            hot.append(re.sub(r"'\d+$", "", m.group(1)))
    plain = subprocess.run(["nm", binary], capture_output=True, text=True, check=True).stdout.splitlines()
    readable = subprocess.run(["nm", "-C", binary], capture_output=True, text=True, check=True).stdout.splitlines()
    by_name = {}
    for raw, nice in zip(plain, readable):
        f = raw.split(" ", 2)
        if len(f) == 3 and f[1] in "tTwW":
            by_name.setdefault(nice.split(" ", 2)[2], set()).add(f[2])
    sections = []
    for name in hot:
        for mangled in sorted(by_name.get(name, ())):
            if ".text." + mangled not in sections:
                sections.append(".text." + mangled)
    print("/* The code the game's start runs (before its window shows and just after),")
    print("   together ahead of the rest: made by bench/startup_order.py from a profile")
    print("   of a start. A name that matches nothing is simply left out. */")
    print("SECTIONS")
    print("{")
    print("  .text.tarnwick_start :")
    print("  {")
    # Static initialisers and main run at every start, whatever the profile says.
    print("    *(.text.startup .text.startup.*)")
    for section in sections:
        print("    *(%s)" % section)
    print("  }")
    print("}")
    print("INSERT BEFORE .text;")


main()
