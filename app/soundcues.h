#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

class QTemporaryDir;

class QSoundEffect;
class QUrl;

/// The four sounds of play.
enum class Cue { Click, Drip, Horn, Clap };

/// The embedded resource a cue plays, e.g. ":/SNDCLICK".
QString CueResource(Cue cue);

/// A copy of a PCM RIFF/WAVE file with @p leadMs of silence before its
/// samples and @p tailMs after them; empty when @p wave is not PCM WAVE.
QByteArray PaddedWave(const QByteArray& wave, int leadMs, int tailMs);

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
///
/// Qt 6.4's PulseAudio output drops a sound shorter than its prebuffer and
/// clips the first few milliseconds of the others, so each cue is played
/// from a copy with silence before and after it.
class SpeakerCues final : public SoundCues {
public:
    SpeakerCues();
    ~SpeakerCues() override;
    void play(Cue cue) override;

private:
    QSoundEffect* effect(Cue cue);
    QUrl source(Cue cue);

    std::unique_ptr<QTemporaryDir> folder_;
    std::array<QSoundEffect*, 4> effects_{};
    QSoundEffect* sounding_ = nullptr;
    QSoundEffect* pending_ = nullptr;  // asked for while still loading
};
