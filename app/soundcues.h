#pragma once

#include <QString>

#include <array>

class QSoundEffect;

/// The four sounds of play.
enum class Cue { Click, Drip, Horn, Clap };

/// The embedded resource a cue plays, e.g. ":/SNDCLICK".
QString CueResource(Cue cue);

/// Where cues go: the speakers in the game, a recorder in tests.
class SoundCues {
public:
    virtual ~SoundCues() = default;
    /// Starts @p cue and returns at once; a cue still sounding is cut short.
    virtual void play(Cue cue) = 0;
};

/// Plays cues through Qt Multimedia. Each sound is loaded on first use, so
/// start-up does not wait for the audio system. Without a sound device the
/// effects play silently; nothing here waits on their state.
class SpeakerCues final : public SoundCues {
public:
    SpeakerCues();
    ~SpeakerCues() override;
    void play(Cue cue) override;

private:
    std::array<QSoundEffect*, 4> effects_{};
    QSoundEffect* sounding_ = nullptr;
};
