#include "game.h"
#include "historyrecorder.h"
#include "solver.h"
#include "store.h"

#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Keeps what it is given, in memory.
class KeptGames : public history::Store {
public:
    bool Record(history::GameRecord& game) override
    {
        games.push_back(game);
        return true;
    }
    std::vector<history::GameRecord> Games() override { return games; }
    std::optional<history::GameRecord> DayResult(const QDate&, const QString&) override { return std::nullopt; }
    QString TakeReport() override { return {}; }
    QString TakeReportInFull() override { return {}; }
    [[nodiscard]] QString lastProblem() const override { return {}; }
    [[nodiscard]] int Waiting() const override { return 0; }
    bool KeepWaiting(int) override { return true; }

    std::vector<history::GameRecord> games;
};

}  // namespace

class TestHistoryRecorder : public QObject {
    Q_OBJECT

private slots:
    void lengthFromTheSteadyClock_data()
    {
        QTest::addColumn<int>("wallMoved");  // seconds the wall clock was moved during the game
        QTest::addColumn<int>("lasted");     // seconds the game ran, by the steady clock
        QTest::addColumn<bool>("left");      // left unfinished (the day's attempt) rather than finished
        QTest::addColumn<int>("naming");     // seconds at the name prompt after the end, not part of the game
        QTest::newRow("wall clock unmoved") << 0 << 300 << false << 0;
        QTest::newRow("wall clock an hour forward") << 3600 << 9 << false << 0;
        QTest::newRow("wall clock an hour backward") << -3600 << 20 << false << 0;
        QTest::newRow("wall clock forward, a minute at the name prompt") << 3600 << 9 << false << 60;
        QTest::newRow("wall clock backward, a minute at the name prompt") << -3600 << 20 << false << 60;
        QTest::newRow("day's attempt left, wall clock backward") << -3600 << 42 << true << 0;
        QTest::newRow("ended at once") << -60 << 0 << false << 0;
    }

    // Fault guarded: a wall clock moved an hour during a game gave it a length of 3,609 s, or -3,580 s.
    void lengthFromTheSteadyClock()
    {
        QFETCH(int, wallMoved);
        QFETCH(int, lasted);
        QFETCH(bool, left);
        QFETCH(int, naming);
        auto steadyNow = std::chrono::steady_clock::time_point(1000h);
        KeptGames store;
        history::HistoryRecorder recorder(&store, [&] { return steadyNow; });
        const QDateTime start(QDate(2026, 12, 18), QTime(11, 30), Qt::UTC);
        tarnwick::Game game;
        game.Start(std::string(tarnwick::kCellCount, 'A'));
        const tarnwick::Dictionary words;
        const tarnwick::Solver solver(words);

        recorder.Started(start, true, left ? QDate(2026, 12, 18) : QDate());
        steadyNow += std::chrono::seconds(lasted);
        if (!left)
            recorder.Ended();
        steadyNow += std::chrono::seconds(naming);
        const QDateTime wallNow = start.addSecs(lasted + naming + wallMoved);
        if (left)
            recorder.Left(game, QStringLiteral("Ann"), solver, wallNow);
        else
            recorder.Finished(game, QStringLiteral("Ann"), solver, wallNow);

        QCOMPARE(store.games.size(), std::size_t(1));
        QCOMPARE(store.games.front().started, start);
        QCOMPARE(store.games.front().ended, start.addSecs(lasted));
        QCOMPARE(store.games.front().ended.timeSpec(), Qt::UTC);
    }
};

QTEST_GUILESS_MAIN(TestHistoryRecorder)
#include "test_historyrecorder.moc"
