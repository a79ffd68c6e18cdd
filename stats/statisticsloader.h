#pragma once

#include "statisticsmodule.h"

#include <QStringList>

#include <memory>

namespace tarnwick {
struct PlayedGame;
}

namespace stats {

/// Where the game looks for the Statistics module, in order: beside the
/// executable (a build tree), then where it is installed.
[[nodiscard]] QStringList ModulePaths();

/// The Statistics window, from the first of @p modules that offers one. The
/// window and the charts it draws live in a module of their own, loaded only
/// now, so the game's start does not pay for them. Without the module: a
/// message box that says so, to be shown in the window's place.
[[nodiscard]] std::unique_ptr<QDialog> MakeStatisticsWindow(history::Store& store,
                                                            const OpenReview& review, QWidget* owner,
                                                            const QStringList& modules = ModulePaths());

/// A past game as the review judges it: its layouts (those of 121 letters; a
/// broken one is left out), the first as the letter pool, its words, and paths
/// on the last layout.
[[nodiscard]] tarnwick::PlayedGame PlayedFrom(const history::GameRecord& game);

}  // namespace stats
