#pragma once

#include "gamerecord.h"

#include <QDate>
#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <optional>

#include <vector>

namespace history {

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
    /// What went wrong for the player, once for each kind of trouble; empty otherwise.
    virtual QString TakeReport() = 0;
    /// The same report whole, with the paths of the files it concerns; taking either clears both.
    virtual QString TakeReportInFull() = 0;
    /// The last trouble met, told or not; empty after a success.
    [[nodiscard]] virtual QString lastProblem() const = 0;
    /// Finished games the history has not taken yet (they wait on disk, beside it).
    [[nodiscard]] virtual int Waiting() const = 0;
    /// Tries again to put the waiting games in; true when none is left waiting.
    virtual bool KeepWaiting() = 0;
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
