#include "historyloader.h"

#include "application.h"

#include <QLibrary>

#include <utility>

namespace history {

namespace {

// A game without its history module still plays and keeps its scores.
class NoStore final : public Store {
public:
    bool Record(GameRecord&) override { return false; }
    std::vector<GameRecord> Games() override { return {}; }
    std::optional<GameRecord> DayResult(const QDate&) override { return std::nullopt; }
    QString TakeReport() override { return std::exchange(report_, QString()); }
    QString lastProblem() const override { return QStringLiteral("The game history is not installed."); }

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
    for (const QString& path : modules) {
        QLibrary module(path);
        if (!module.load())
            continue;
        if (const auto make = reinterpret_cast<MakeStore>(ResolveOwnModule(module, kMakeStoreSymbol)))
            return std::unique_ptr<Store>(make());
        module.unload();  // not ours
    }
    return std::make_unique<NoStore>();
}

}  // namespace history
