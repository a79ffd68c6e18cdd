/*
 * Gets the history store from a loadable module, or falls back to one that keeps nothing behind
 * the same interface.
 */
#include "historyloader.h"

#include "ownmodule.h"

#include <utility>

namespace history {

namespace {

// A game without its history module still plays and keeps its scores.
class NoStore final : public Store {
public:
    bool Record(GameRecord&) override { return false; }
    std::vector<GameRecord> Games() override { return {}; }
    std::optional<GameRecord> DayResult(const QDate&, const QString&) override { return std::nullopt; }
    // The exchange empties report_, so a second call returns nothing.
    QString TakeReport() override { return std::exchange(report_, QString()); }
    QString TakeReportInFull() override { return TakeReport(); }
    // Stays set after the report is taken, so HistoryRecorder::Started marks a day's attempt as
    // unsure.
    QString lastProblem() const override { return QStringLiteral("The game history is not installed."); }
    int Waiting() const override { return 0; }
    // True means no more slices to try, which ends HistoryRecorder's loop at once.
    bool KeepWaiting(int) override { return true; }

private:
    QString report_ = QStringLiteral("The game history is not installed: this game is not kept in it.");
};

}  // namespace

QStringList ModulePaths()
{
    return ModuleSearchPaths(QStringLiteral(TARNWICK_HISTORY_FILE));
}

std::unique_ptr<Store> OpenStore(const QStringList& modules)
{
    // The cast checks nothing: the symbol must really have MakeStore's signature.
    if (const auto make = reinterpret_cast<MakeStore>(LoadOwnModule(modules, kMakeStoreSymbol)))
        return std::unique_ptr<Store>(make());
    return std::make_unique<NoStore>();
}

}  // namespace history
