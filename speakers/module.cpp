// The cue player as a module the game loads once its window is up.
#include "speakers.h"
#include "version.h"

extern "C" Q_DECL_EXPORT SoundCues* tarnwick_make_cues()
{
    return new EffectCues;
}

extern "C" Q_DECL_EXPORT const char* tarnwick_module_version()
{
    return TARNWICK_VERSION;
}
