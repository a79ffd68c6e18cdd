#pragma once

#include "gamerecord.h"

#include <QDate>
#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace history {

/// A past game as the Statistics window lists it: no words, no layouts.
struct GameRow {
    qint64 id = 0;
    QDateTime ended;  ///< UTC
    int score = 0;
    int words = 0;  ///< how many it found
    QString longestWord;
    bool timed = true;
    GameRecord::Daily daily = GameRecord::Daily::No;
    QDate day;
};

/// What the Statistics window's figures are made of, as a history sums it up.
struct Summary {
    int games = 0;
    int timed = 0;
    qint64 scores = 0;       ///< the sum of every game's score
    qint64 words = 0;        ///< every word found, in every game
    qint64 knownScores = 0;  ///< the sum of the scores of the games whose best score is known (above 0)
    qint64 knownBest = 0;    ///< and of their best scores
    int bestScore = 0;
    QDateTime bestScoreEnded;  ///< the first game (by end, then id) to reach bestScore
    bool hasBestWord = false;  ///< a word that is not empty was found
    QString bestWord;          ///< most points; of equal ones the first by text, then the first found
    int bestWordPoints = 0;
    QDateTime bestWordEnded;
    std::vector<int> recentScores;  ///< of the latest games asked for, oldest first
    /// How many games scored each score, lowest first; a negative score counts as 0.
    std::vector<std::pair<int, int>> scoreCounts;
    /// The day and score of each result game on a day's grid, by day.
    std::vector<std::pair<QDate, int>> results;
};

/// @p games summed up as a history would, in any order (taken by end, then id);
/// @p recent: how many of the latest scores to keep.
inline Summary SummaryOf(const std::vector<GameRecord>& games, int recent)
{
    std::vector<const GameRecord*> order;
    for (const GameRecord& game : games)
        order.push_back(&game);
    std::stable_sort(order.begin(), order.end(), [](const GameRecord* a, const GameRecord* b) {
        return std::pair(a->ended, a->id) < std::pair(b->ended, b->id);
    });
    Summary sum;
    std::vector<int> scores;
    for (const GameRecord* game : order) {
        ++sum.games;
        sum.timed += game->timed ? 1 : 0;
        sum.scores += game->score;
        sum.words += qint64(game->words.size());
        if (game->bestScore > 0) {
            sum.knownScores += game->score;
            sum.knownBest += game->bestScore;
        }
        if (sum.games == 1 || game->score > sum.bestScore) {
            sum.bestScore = game->score;
            sum.bestScoreEnded = game->ended;
        }
        for (const GameRecord::Word& w : game->words) {
            if (w.word.isEmpty())
                continue;
            if (!sum.hasBestWord || w.points > sum.bestWordPoints
                || (w.points == sum.bestWordPoints && w.word < sum.bestWord)) {
                sum.hasBestWord = true;
                sum.bestWord = w.word;
                sum.bestWordPoints = w.points;
                sum.bestWordEnded = game->ended;
            }
        }
        scores.push_back(std::max(game->score, 0));
        if (game->daily == GameRecord::Daily::Result && game->day.isValid())
            sum.results.emplace_back(game->day, game->score);
    }
    const std::size_t shown = std::min(order.size(), std::size_t(std::max(recent, 0)));
    for (std::size_t i = order.size() - shown; i < order.size(); ++i)
        sum.recentScores.push_back(order[i]->score);
    std::sort(scores.begin(), scores.end());
    for (const int score : scores) {
        if (sum.scoreCounts.empty() || sum.scoreCounts.back().first != score)
            sum.scoreCounts.emplace_back(score, 0);
        ++sum.scoreCounts.back().second;
    }
    std::sort(sum.results.begin(), sum.results.end());
    return sum;
}

/// The rows of @p games as a history lists them: newest first (by end, then id).
inline std::vector<GameRow> RowsOf(const std::vector<GameRecord>& games)
{
    std::vector<GameRow> rows;
    for (const GameRecord& game : games)
        rows.push_back({game.id, game.ended, game.score, int(game.words.size()), game.longestWord, game.timed,
                        game.daily, game.day});
    std::stable_sort(rows.begin(), rows.end(), [](const GameRow& a, const GameRow& b) {
        return std::pair(a.ended, a.id) > std::pair(b.ended, b.id);
    });
    return rows;
}

/// What the game asks of its history. The SQL behind it lives in a module
/// (tarnwick-history), loaded when the first game ends or the Statistics
/// window opens, so the game's start does not pay for Qt SQL.
class Store {
public:
    virtual ~Store() = default;

    /// Keeps @p game; its daily and id say what became of it.
    /// @return whether the history now holds it.
    virtual bool Record(GameRecord& game) = 0;
    /// Every game kept, whole, oldest first.
    [[nodiscard]] virtual std::vector<GameRecord> Games() = 0;
    /// The day's result game, if the history holds one.
    [[nodiscard]] virtual std::optional<GameRecord> DayResult(const QDate& day, const QString& language) = 0;
    /// Whether any game was kept on the grid of @p day in @p language.
    [[nodiscard]] virtual bool DayPlayed(const QDate& day, const QString& language)
    {
        const std::vector<GameRecord> games = Games();
        return std::any_of(games.begin(), games.end(), [&](const GameRecord& game) {
            return game.day == day && (game.language.isEmpty() ? QStringLiteral("en") : game.language) == language;
        });
    }
    /// What went wrong for the player, once for each kind of trouble; empty otherwise.
    virtual QString TakeReport() = 0;
    /// The same report whole, with the paths of the files it concerns; taking either clears both.
    virtual QString TakeReportInFull() = 0;
    /// The last trouble met, told or not; empty after a success.
    [[nodiscard]] virtual QString lastProblem() const = 0;
    /// Notes that @p game, the day's attempt, has started, so a kill from here on still counts it;
    /// gives it its uid when it has none. False when it could not be noted.
    virtual bool Begin(GameRecord& game) { return !game.uid.isEmpty(); }
    /// Finished games the history has not taken yet (they wait on disk, beside it).
    [[nodiscard]] virtual int Waiting() const = 0;
    static constexpr int kEveryGame = std::numeric_limits<int>::max();
    /// How many waiting games go in at once while the window waits: a long queue goes in over many turns.
    static constexpr int kSlice = 50;
    /// For standard error as the game quits: where games still wait, and any that could be kept nowhere.
    [[nodiscard]] virtual QString WhereGamesWait() const { return {}; }
    /// Tries again to put up to @p most of the waiting games in; true when none is left waiting.
    virtual bool KeepWaiting(int most = kEveryGame) = 0;

    /// Lets go of what reading took (the file's cache); the next use opens it again.
    virtual void Release() {}

    /// What the Statistics window reads below counts only the games of the language of id
    /// @p language from now on; empty: every game.
    void ShowOnly(const QString& language) { only_ = language; }

    // What the Statistics window reads: a history that can, answers without reading every game whole.

    /// The figures' parts, over every game; @p recent: how many of the latest scores to give.
    [[nodiscard]] virtual Summary Sum(int recent) { return SummaryOf(Shown(), recent); }
    /// How many games are kept.
    [[nodiscard]] virtual int GameCount() { return int(Shown().size()); }
    /// Up to @p count games as the list shows them, newest first, from the @p first'th.
    [[nodiscard]] virtual std::vector<GameRow> GameRows(int first, int count)
    {
        std::vector<GameRow> rows = RowsOf(Shown());
        const auto from = std::min<std::size_t>(std::size_t(std::max(first, 0)), rows.size());
        const auto to = std::min<std::size_t>(from + std::size_t(std::max(count, 0)), rows.size());
        return {std::make_move_iterator(rows.begin() + std::ptrdiff_t(from)),
                std::make_move_iterator(rows.begin() + std::ptrdiff_t(to))};
    }
    /// One game whole, words and layouts included.
    [[nodiscard]] virtual std::optional<GameRecord> Game(qint64 id)
    {
        for (GameRecord& game : Games()) {
            if (game.id == id)
                return std::move(game);
        }
        return std::nullopt;
    }

protected:
    /// The games the figures count: every one, or those of the language shown only.
    [[nodiscard]] std::vector<GameRecord> Shown()
    {
        std::vector<GameRecord> games = Games();
        if (!only_.isEmpty())
            std::erase_if(games, [this](const GameRecord& game) { return game.language != only_; });
        return games;
    }

    QString only_;  ///< the language whose games the figures count; empty: all
};

/// "tarnwick.history" in the per-user application data folder, beside the
/// high-score journal.
inline QString PerUserHistoryFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tarnwick.history"));
}

/// The file beside the history where games wait for it, known to the game
/// without loading the module: it looks there at start.
inline QString WaitingPathOf(const QString& historyPath)
{
    return historyPath + QStringLiteral(".waiting");
}

/// The module's one entry: a store on the per-user file, owned by the caller.
using MakeStore = Store* (*)();
inline constexpr char kMakeStoreSymbol[] = "tarnwick_make_history_store";

}  // namespace history
