// A player module that records the cues it is asked for, in place of the speakers.
// It can also stand in for a sound system that stops answering.
#include "soundcues.h"
#include "version.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

namespace {

QMutex lock;
QWaitCondition answers;
QList<Cue> played;
bool stalled = false;
bool ranOut = false;

class RecordingPlayer : public SoundCues {
public:
    void play(Cue cue) override
    {
        QMutexLocker locker(&lock);
        // As Qt's PulseAudio output waits for a server that does not answer; a
        // bounded wait, so a game that waits on its player ends the test instead of hanging it.
        const QDeadlineTimer giveUp(15000);
        while (stalled && !ranOut) {
            if (!answers.wait(&lock, giveUp))
                ranOut = true;
        }
        played.append(cue);
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT const char* tarnwick_module_version()
{
    return TARNWICK_VERSION;
}

extern "C" Q_DECL_EXPORT SoundCues* tarnwick_make_cues()
{
    return new RecordingPlayer;
}

/// The cues played so far through any player this module made.
extern "C" Q_DECL_EXPORT void recorded_cues(QList<Cue>* out)
{
    QMutexLocker locker(&lock);
    *out = played;
}

extern "C" Q_DECL_EXPORT void forget_recorded_cues()
{
    QMutexLocker locker(&lock);
    played.clear();
    ranOut = false;
}

/// While stalled, play() waits for the sound system, as a server that stopped answering makes it.
extern "C" Q_DECL_EXPORT void stall_cues(bool stall)
{
    QMutexLocker locker(&lock);
    stalled = stall;
    answers.wakeAll();
}

/// Whether a play() gave up waiting: someone waited on the stalled sound system.
extern "C" Q_DECL_EXPORT bool cue_wait_ran_out()
{
    QMutexLocker locker(&lock);
    return ranOut;
}
