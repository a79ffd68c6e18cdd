#pragma once

#include "soundcues.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class QWidget;
class QThread;
class QTimer;
class SoundThreadPlayer;

/// The game's cues. The player itself lives in a module of its own, because
/// the sound system it needs (Qt Multimedia, PulseAudio and their codecs)
/// weighs more than the rest of start-up and competes with the first paint
/// for the processor: the module is loaded only while sound is wanted, once
/// the window has painted and then been idle for a moment, or at once when a
/// cue is asked for earlier; that cue plays as soon as the player is there.
/// With sound never wanted it is never loaded. Without the module the game
/// is silent and says nothing.
///
/// The module is loaded and played on a thread of its own: Qt's PulseAudio
/// output waits for the sound server inside play() and the first effect, so
/// a slow or stalled server would otherwise freeze the window, and a close
/// from the window manager would go unanswered.
class SpeakerCues final : public QObject, public SoundCues {
public:
    /// Where the game looks for its player module, in order: beside the
    /// executable (a build tree), then where it is installed.
    static QStringList ModulePaths();

    explicit SpeakerCues(QStringList modules = ModulePaths());
    ~SpeakerCues() override;

    /// How long the window stays idle after its first paint before the player is loaded.
    static constexpr int kIdleDelayMs = 1000;

    /// Loads the player, while it is wanted, once @p window has painted and
    /// then the idle delay has passed.
    void loadWhenIdle(QWidget* window, int idleDelayMs = kIdleDelayMs);

    void play(Cue cue) override;
    /// Switched on once the window is up, the player is loaded at once; off,
    /// a load still waiting is called off (a loaded player stays).
    void setWanted(bool wanted) override;

    /// Whether a load was tried, and whether it gave a player.
    [[nodiscard]] bool loadTried() const { return tried_; }
    [[nodiscard]] bool ready() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadSoon();
    void load();

    QStringList modules_;
    QPointer<QWidget> window_;  // watched until its first paint
    QTimer* idle_ = nullptr;    // from the first paint to the load
    QThread* thread_ = nullptr;
    SoundThreadPlayer* player_ = nullptr;  // lives on thread_
    std::optional<Cue> pending_;  // the last cue asked for before the player was there
    bool scheduled_ = false;
    bool tried_ = false;
    bool wanted_ = false;
    bool painted_ = false;
};
