#pragma once

#include "soundcues.h"

#include <QByteArray>
#include <QUrl>

#include <array>
#include <memory>

class QSoundEffect;
class QTemporaryDir;

/// A copy of a PCM RIFF/WAVE file with @p leadMs of silence before its
/// samples and @p tailMs after them; empty when @p wave is not PCM WAVE.
QByteArray PaddedWave(const QByteArray& wave, int leadMs, int tailMs);

/// Plays cues through Qt Multimedia. Each sound is loaded on first use.
/// Without a sound device no sound is loaded and the first cue says so once;
/// nothing here waits on the effects' state.
///
/// Qt 6.4's PulseAudio output drops a sound shorter than its prebuffer and
/// clips the first few milliseconds of the others, so each cue is played
/// from a copy with silence before and after it.
class EffectCues final : public SoundCues {
public:
    EffectCues();
    ~EffectCues() override;
    void play(Cue cue) override;

private:
    QSoundEffect* effect(Cue cue);
    QUrl source(Cue cue);

    std::unique_ptr<QTemporaryDir> folder_;
    std::array<QSoundEffect*, 4> effects_{};
    QSoundEffect* sounding_ = nullptr;
    QSoundEffect* pending_ = nullptr;  // asked for while still loading
    bool toldNoDevice_ = false;
};
