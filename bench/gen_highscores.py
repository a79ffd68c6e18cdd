#!/usr/bin/python3
"""A high-score table of N rows for the benches: gen_highscores.py FILE N

In the game's file format, in the table's order (scores compared as text).
The same N gives the same file.
"""
import random
import sys


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(count)
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    rows = []
    for i in range(count):
        rows.append((str(rng.randrange(0, 4000)), "Player %d" % rng.randrange(50),
                     "".join(rng.choice(letters) for _ in range(rng.randrange(3, 10)))))
    rows.sort(key=lambda row: row[0])
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("Tarnwick high scores 1\n")
        for row in rows:
            out.write("\t".join(row) + "\n")
        out.write("end %d\n" % count)


if __name__ == "__main__":
    main()
