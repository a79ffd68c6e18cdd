#pragma once

#include <QFunctionPointer>
#include <QStringList>

// How the game finds and loads its own modules (the cue player, the history,
// the Statistics window). It sits below every loader and knows none of them.

/// Where the game looks for one of its modules (@p file, such as
/// "tarnwick-speakers.so"), in order: beside the executable (a build tree),
/// where it is installed, and beside the program's folder for a package built
/// for another prefix than it was configured with.
[[nodiscard]] QStringList ModuleSearchPaths(const QString& file);

/// What each of the game's modules exports: a function that answers the
/// version of Tarnwick it was built with (TARNWICK_VERSION).
inline constexpr char kModuleVersionSymbol[] = "tarnwick_module_version";

/// @p symbol of the first of @p paths that loads and is one of this very
/// version's modules (the module stays loaded); null when none is. A module
/// left from another release may lay out what it shares with the game
/// differently, and calling it would crash the game. @p tried, when given,
/// gets each path passed over, with why when a file is there.
[[nodiscard]] QFunctionPointer LoadOwnModule(const QStringList& paths, const char* symbol,
                                             QStringList* tried = nullptr);
