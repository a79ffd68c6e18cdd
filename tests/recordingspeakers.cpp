// A player module that records the cues it is asked for, in place of the speakers.
#include "soundcues.h"

#include <QList>

namespace {

QList<Cue> played;

class RecordingPlayer : public SoundCues {
public:
    void play(Cue cue) override { played.append(cue); }
};

}  // namespace

extern "C" Q_DECL_EXPORT SoundCues* tarnwick_make_cues()
{
    return new RecordingPlayer;
}

/// The cues played so far through any player this module made.
extern "C" Q_DECL_EXPORT QList<Cue>* recorded_cues()
{
    return &played;
}
