#!/usr/bin/python3
"""A game history of N games for the benches: gen_history.py FILE N

Made as the game makes its file (the first version of its tables, marked as
the game's), each game with 15 to 45 words and one to three layouts; about one
day in three has a result on the day's grid. The same N gives the same file.
"""
import random
import sqlite3
import sys

SCHEMA = [
    """CREATE TABLE games (
    id INTEGER PRIMARY KEY,
    started INTEGER NOT NULL,
    ended INTEGER NOT NULL,
    timed INTEGER NOT NULL CHECK (timed IN (0, 1)),
    score INTEGER NOT NULL,
    name TEXT NOT NULL,
    longest_word TEXT NOT NULL,
    best_score INTEGER NOT NULL,
    daily INTEGER NOT NULL CHECK (daily IN (0, 1, 2)),
    day TEXT CHECK ((daily = 0) = (day IS NULL)),
    daily_generator INTEGER NOT NULL DEFAULT 0
)""",
    "CREATE UNIQUE INDEX games_one_result_a_day ON games (day) WHERE daily = 1",
    "CREATE INDEX games_by_end ON games (ended, id)",
    """CREATE TABLE words (
    game_id INTEGER NOT NULL REFERENCES games (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    word TEXT NOT NULL,
    points INTEGER NOT NULL,
    PRIMARY KEY (game_id, position)
) WITHOUT ROWID""",
    """CREATE TABLE layouts (
    game_id INTEGER NOT NULL REFERENCES games (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    cells TEXT NOT NULL CHECK (length(cells) = 121),
    PRIMARY KEY (game_id, position)
) WITHOUT ROWID""",
]

PER_LETTER = {3: 10, 4: 15, 5: 20, 6: 25, 7: 30, 8: 35}


def points(word):
    return len(word) * PER_LETTER.get(len(word), 40)


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(count)
    db = sqlite3.connect(path)
    for statement in SCHEMA:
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
