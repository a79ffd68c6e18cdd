#!/usr/bin/python3
"""A game history of N games for the benches: gen_history.py FILE N

Made as the game makes its file (the first version of its tables, marked as
the game's), each game with 15 to 45 words and one to three layouts; about one
day in three has a result on the day's grid. The same N gives the same file.
"""
import pathlib
import random
import re
import sqlite3
import sys

HERE = pathlib.Path(__file__).resolve().parent


def first_schema():
    """The statements of the history's first version, read from the game's own source."""
    source = (HERE.parent / "history" / "historystore.cpp").read_text()
    body = source[source.index("Migrations()"):source.index("return migrations;")]
    first = body[body.index("{", body.index("migrations{") + len("migrations{")):]
    first = first[:first.index("\n        },")]
    return [raw or plain for raw, plain in re.findall(r'R"\((.*?)\)"|"((?:[^"\\]|\\.)*)"', first, re.S)]

PER_LETTER = {3: 10, 4: 15, 5: 20, 6: 25, 7: 30, 8: 35}


def points(word):
    return len(word) * PER_LETTER.get(len(word), 40)


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(count)
    db = sqlite3.connect(path)
    for statement in first_schema():
        db.execute(statement)
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    start = 1_600_000_000_000
    day_ms = 86_400_000
    result_days = set()
    for i in range(count):
        started = start + i * (day_ms // 3) + rng.randrange(3_600_000)
        ended = started + 300_000
        words = ["".join(rng.choice(letters) for _ in range(rng.choice([3, 3, 4, 4, 5, 6, 7, 9])))
                 for _ in range(rng.randrange(15, 46))]
        score = sum(points(w) for w in words)
        longest = max(words, key=len)
        best = score + rng.randrange(500, 3000)
        day_index = (started - start) // day_ms
        daily, day, generator = 0, None, 0
        if day_index % 3 == 0:
            day = "%04d-%02d-%02d" % divmod_date(day_index)
            daily, generator = (2, 1) if day_index in result_days else (1, 1)
            result_days.add(day_index)
        cur = db.execute("INSERT INTO games (started, ended, timed, score, name, longest_word, best_score, daily, "
                         "day, daily_generator) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         (started, ended, 1 if i % 5 else 0, score, "Bench", longest, best, daily, day, generator))
        game = cur.lastrowid
        db.executemany("INSERT INTO words VALUES (?, ?, ?, ?)",
                       [(game, n, w, points(w)) for n, w in enumerate(words)])
        db.executemany("INSERT INTO layouts VALUES (?, ?, ?)",
                       [(game, n, "".join(rng.choice(letters) for _ in range(121)))
                        for n in range(rng.randrange(1, 4))])
    db.execute("PRAGMA user_version = 1")
    db.execute("PRAGMA application_id = %d" % 0x54524E57)
    db.commit()
    db.close()


def divmod_date(day_index):
    import datetime
    d = datetime.date(2020, 9, 13) + datetime.timedelta(days=int(day_index))
    return d.year, d.month, d.day


if __name__ == "__main__":
    main()
