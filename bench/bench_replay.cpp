// A long queue of games waiting for the history, put in as the window does: a slice a turn.
// Prints the longest turn (the window's longest unanswered moment), the median and the total.
//   bench_replay [games]   (45,000 by default: about 66 MB of waiting games)
#include "historystore.h"
#include "waitinggames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

using history::GameRecord;

namespace {

GameRecord AGame(int i)
{
    GameRecord game;
    game.started = QDateTime(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC).addSecs(i * 400);
    game.ended = game.started.addSecs(300);
    game.score = 100 + i % 900;
    game.name = QStringLiteral("Player %1").arg(i % 7);
    for (int w = 0; w < 40; ++w)
        game.words.push_back({QStringLiteral("WORD%1").arg(w), 10 + w});
    game.longestWord = QStringLiteral("WORD39");
    game.layouts = {QString(121, u'A'), QString(121, u'B'), QString(121, u'C'), QString(121, u'D'),
                    QString(121, u'E'), QString(121, u'F'), QString(121, u'G'), QString(121, u'H')};
    game.bestScore = 4000;
    return game;
}

double Ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 45000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarnwick.history"));
    const QString waitingPath = history::WaitingPathOf(path);

    // One line written by the game, copied with other uids: 45,000 synced appends would take minutes.
    {
        GameRecord first = AGame(0);
        QString why;
        if (!history::WaitingGames(waitingPath).Add(first, why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
    }
    QFile file(waitingPath);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.close();
    const qsizetype headerEnd = bytes.indexOf('\n') + 1;
    const QByteArray line = bytes.mid(headerEnd);
    const QByteArray uid = line.left(line.indexOf(' '));
    QByteArray all = bytes.left(headerEnd);
    for (int i = 0; i < count; ++i) {
        const QByteArray other = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
        all += QByteArray(line).replace(uid, other);
    }
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(all);
    file.close();
    std::printf("%d games waiting, %.1f MB\n", count, double(all.size()) / 1e6);

    history::HistoryStore store(path);
    QElapsedTimer timer;
    timer.start();
    const int waiting = store.Waiting();
    std::printf("first count (reads the file): %.1f ms, %d games\n", Ms(timer), waiting);

    std::vector<double> turns;
    QElapsedTimer total;
    total.start();
    for (bool done = false; !done;) {
        timer.restart();
        done = store.KeepWaiting(history::Store::kSlice);
        turns.push_back(Ms(timer));
        if (!done && !store.lastProblem().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(store.lastProblem()));
            return 1;
        }
    }
    std::vector<double> sorted = turns;
    std::sort(sorted.begin(), sorted.end());
    const auto longest = std::max_element(turns.begin(), turns.end());
    std::printf("%zu turns of %d games: longest %.1f ms (turn %td), "
                "median %.1f ms, 95th percentile %.1f ms, total %.1f s\n",
                turns.size(), history::Store::kSlice, *longest, longest - turns.begin() + 1, sorted[sorted.size() / 2],
                sorted[sorted.size() * 95 / 100], Ms(total) / 1000);
    std::printf("left waiting: %d, in the history: %d\n", store.Waiting(), store.GameCount());

    // A game's end on top of a queue of that size: the slice is what it costs.
    GameRecord last = AGame(count);
    timer.restart();
    store.Record(last);
    std::printf("a game's end, queue empty: %.1f ms\n", Ms(timer));
    return 0;
}
