#include "speakersloader.h"

#include "ownmodule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>

QStringList SpeakerCues::ModulePaths()
{
    return ModuleSearchPaths(QStringLiteral(TARNWICK_SPEAKERS_FILE));
}

// The player and its module, on the sound thread. A cue asked for while the
// last one still waits to be handed over replaces it, so a sound system that
// stalls builds no backlog: once it answers, only the latest cue plays.
class SoundThreadPlayer final : public QObject {
public:
    explicit SoundThreadPlayer(QStringList modules)
        : modules_(std::move(modules))
    {
    }

    /// From any thread.
    void ask(Cue cue)
    {
        if (next_.exchange(static_cast<int>(cue)) < 0)
            QMetaObject::invokeMethod(this, [this] { playLatest(); }, Qt::QueuedConnection);
    }
    [[nodiscard]] bool ready() const { return ready_; }

    // On the sound thread.
    void load()
    {
        if (const auto make = reinterpret_cast<MakeCues>(LoadOwnModule(modules_, kMakeCuesSymbol)))
            player_.reset(make());
        ready_ = player_ != nullptr;
        playLatest();
    }
    // The player's effects belong to the sound thread: they go before it ends.
    void release() { player_.reset(); }

private:
    void playLatest()
    {
        const int cue = next_.exchange(-1);
        if (cue >= 0 && player_)
            player_->play(static_cast<Cue>(cue));
    }

    const QStringList modules_;
    std::unique_ptr<SoundCues> player_;
    std::atomic<int> next_{-1};
    std::atomic<bool> ready_{false};
};

SpeakerCues::SpeakerCues(QStringList modules)
    : modules_(std::move(modules))
{
}

SpeakerCues::~SpeakerCues()
{
    if (!thread_)
        return;
    // The thread ends once the player is gone, not before: queued after any cue still to play.
    QMetaObject::invokeMethod(
        player_,
        [player = player_, thread = thread_] {
            player->release();
            thread->quit();
        },
        Qt::QueuedConnection);
    // A sound server that never answers keeps the thread; the game still ends.
    if (thread_->wait(QDeadlineTimer(2000))) {
        delete player_;
        delete thread_;
    }
}

bool SpeakerCues::ready() const
{
    return player_ && player_->ready();
}

void SpeakerCues::loadWhenIdle(QWidget* window, int idleDelayMs)
{
    if (!idle_) {
        idle_ = new QTimer(this);
        idle_->setSingleShot(true);
        connect(idle_, &QTimer::timeout, this, [this] {
            if (wanted_)
                load();
        });
    }
    idle_->setInterval(idleDelayMs);
    window_ = window;
    window->installEventFilter(this);
}

bool SpeakerCues::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Paint) {
        window_->removeEventFilter(this);
        window_ = nullptr;
        painted_ = true;
        if (wanted_ && !tried_)
            idle_->start();
    }
    return false;
}

void SpeakerCues::setWanted(bool wanted)
{
    wanted_ = wanted;
    if (!wanted) {
        if (idle_)
            idle_->stop();
        return;
    }
    // Before the first paint the paint arms the idle delay; after it, the player asked for sound.
    if (painted_)
        loadSoon();
}

void SpeakerCues::play(Cue cue)
{
    if (player_) {
        player_->ask(cue);
    } else if (!tried_) {
        pending_ = cue;  // a later cue cuts an earlier one short, so only the last is kept
        loadSoon();
    }
}

void SpeakerCues::loadSoon()
{
    if (scheduled_ || tried_)
        return;
    scheduled_ = true;
    // A zero timer fires once the events already queued (the paint among them) are done.
    QTimer::singleShot(0, this, [this] { load(); });
}

void SpeakerCues::load()
{
    if (tried_)
        return;
    tried_ = true;
    if (idle_)
        idle_->stop();
    if (window_) {
        window_->removeEventFilter(this);
        window_ = nullptr;
    }
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("Tarnwick sound"));
    player_ = new SoundThreadPlayer(modules_);
    player_->moveToThread(thread_);
    thread_->start();
    QMetaObject::invokeMethod(player_, [player = player_] { player->load(); }, Qt::QueuedConnection);
    if (pending_)
        player_->ask(*pending_);
    pending_.reset();
}
