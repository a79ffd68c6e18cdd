// A module left from another release of the game: it answers another version,
// and every maker it offers would crash a game that called it.
#include <QtGlobal>

#include <cstdlib>

extern "C" Q_DECL_EXPORT const char* tarnwick_module_version()
{
    return "0.9";
}

extern "C" Q_DECL_EXPORT void* tarnwick_make_statistics()
{
    std::abort();
}

extern "C" Q_DECL_EXPORT void* tarnwick_make_history_store()
{
    std::abort();
}

extern "C" Q_DECL_EXPORT void* tarnwick_make_cues()
{
    std::abort();
}
