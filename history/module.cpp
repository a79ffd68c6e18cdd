/*
 * Exports, under unmangled C names, a maker of caller-owned stores and the version string.
 */
#include "historystore.h"
#include "version.h"

extern "C" Q_DECL_EXPORT history::Store* tarnwick_make_history_store()
{
    return new history::HistoryStore();
}

extern "C" Q_DECL_EXPORT const char* tarnwick_module_version()
{
    return TARNWICK_VERSION;
}
