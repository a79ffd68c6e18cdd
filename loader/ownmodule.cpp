/*
 * Lists the places where a module may lie and takes the first one that loads, reports this build's
 * exact version and has the wanted symbol. Each other path is noted, if the caller asked for that,
 * and the search goes on.
 */
#include "ownmodule.h"

#include "version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

QStringList ModuleSearchPaths(const QString& file)
{
    QStringList paths{QCoreApplication::applicationDirPath() + u'/' + file,
                      QStringLiteral(TARNWICK_MODULE_DIR) + u'/' + file};
    // <prefix>/games/tarnwick beside <prefix>/lib/games/tarnwick.
    const QString besidePrefix =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../" TARNWICK_MODULE_SUBDIR "/") + file;
    // Paths are compared as spelled, so one file reached through ".." may still be listed twice.
    if (!paths.contains(besidePrefix))
        paths << besidePrefix;
    return paths;
}

QFunctionPointer LoadOwnModule(const QStringList& paths, const char* symbol, QStringList* tried)
{
    using Version = const char* (*)();
    for (const QString& path : paths) {
        QLibrary module(path);
        if (!module.load()) {
            // A file there that does not load is named with why, for whoever mends the install.
            if (tried)
                *tried << (QFileInfo::exists(path) ? path + QStringLiteral(" (") + module.errorString() + u')' : path);
            continue;
        }
        // A library without the version function gives null here and is passed over uncalled.
        const auto version = reinterpret_cast<Version>(module.resolve(kModuleVersionSymbol));
        if (version && qstrcmp(version(), TARNWICK_VERSION) == 0) {
            // QLibrary's destructor does not unload, so the returned pointer outlives the local
            // object.
            if (const QFunctionPointer found = module.resolve(symbol))
                return found;
        }
        if (tried)
            *tried << path + QStringLiteral(" (not a module of Tarnwick " TARNWICK_VERSION ")");
        module.unload();  // not ours
    }
    return nullptr;
}
