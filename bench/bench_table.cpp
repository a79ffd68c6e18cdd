// The high-score table's own work at size, inside the process (the window's
// figures are bench_windows.py's): reading a table of N rows, merging a new
// row into it and writing it back, as a game's end does.
//
//   bench_table TABLE   (a table made by gen_highscores.py; copied, never written)
#include "highscorefile.h"
#include "highscorestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_table TABLE\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("tarnwick.high"));
    QFile::copy(QString::fromLocal8Bit(argv[1]), table);
    QFile file(table);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    QElapsedTimer clock;
    const auto time = [&clock](const char* what, auto&& work) {
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            clock.start();
            work();
            best = std::min(best, clock.nsecsElapsed() / 1e6);
        }
        std::printf("%-40s %8.1f ms (best of 5)\n", what, best);
    };
    HighscoreFormat::Decoded decoded;
    // Each result is kept until the end, so the time is the reading alone, not freeing the one before.
    QList<HighscoreFormat::Decoded> kept;
    time("decode", [&] { kept.append(HighscoreFormat::Decode(bytes)); });
    decoded = kept.takeLast();
    kept.clear();
    std::printf("%lld rows\n", static_cast<long long>(decoded.rows.size()));
    time("encode", [&] { (void)HighscoreFormat::Encode(decoded.rows); });
    HighscoreStore store(table, {}, 5000, dir.filePath(QStringLiteral("tarnwick.pending")));
    time("load (the table opened)", [&] { (void)store.load(); });
    int game = 0;
    const auto oneRow = [&game]() -> HighscoreEdit {
        return {{{QString::number(1000 + game++), QStringLiteral("Bench"), QStringLiteral("WORD")}}, {}};
    };
    time("save one row, the table read before", [&] { (void)store.save(oneRow()); });
    // What a game's end does: the table window reads the table, then saves the row.
    time("a game's end (load, then save one row)", [&] {
        store.forgetTable();
        (void)store.load();
        (void)store.save(oneRow());
    });
    time("save one row, nothing read before", [&] {
        store.forgetTable();
        (void)store.save(oneRow());
    });
    return 0;
}
