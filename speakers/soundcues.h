#pragma once

#include <QString>

/// The four sounds of play.
enum class Cue { Click, Drip, Horn, Clap };

/// The embedded resource a cue plays, e.g. ":/SNDCLICK".
inline QString CueResource(Cue cue)
{
    switch (cue) {
    case Cue::Click: return QStringLiteral(":/SNDCLICK");
    case Cue::Drip: return QStringLiteral(":/SNDDRIP");
    case Cue::Horn: return QStringLiteral(":/SNDHORN");
    case Cue::Clap: return QStringLiteral(":/SNDCLAP");
    }
    return {};
}

/// Where cues go: the speakers in the game, a recorder in tests.
class SoundCues {
public:
    virtual ~SoundCues() = default;
    /// Starts @p cue and returns at once; a cue still sounding is cut short.
    virtual void play(Cue cue) = 0;
    /// Whether the player wants sound (Play Sound): a player that is costly to
    /// set up waits for it before it does so.
    virtual void setWanted(bool wanted) { Q_UNUSED(wanted); }
};

/// What a player module exports under the name kMakeCuesSymbol: a new player,
/// owned by the caller. The module stays loaded for the rest of the process.
using MakeCues = SoundCues* (*)();
inline constexpr char kMakeCuesSymbol[] = "tarnwick_make_cues";
