#pragma once

#include "store.h"

#include <QStringList>

#include <memory>

namespace history {

/// Where the game looks for the history module, in order.
[[nodiscard]] QStringList ModulePaths();

/// The per-user history, from the first of @p modules that offers one. Without
/// the module, a store that keeps nothing and says so once.
[[nodiscard]] std::unique_ptr<Store> OpenStore(const QStringList& modules = ModulePaths());

}  // namespace history
