#include "soundcues.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibrary>
#include <QTimer>
#include <QWidget>

QStringList SpeakerCues::ModulePaths()
{
    const QString file = QStringLiteral(TARNWICK_SPEAKERS_FILE);
    QStringList paths{QCoreApplication::applicationDirPath() + u'/' + file,
                      QStringLiteral(TARNWICK_MODULE_DIR) + u'/' + file};
    // A package built for another prefix than it was configured with keeps the
    // module beside its program's folder: <prefix>/games/tarnwick, <prefix>/lib/tarnwick.
    const QString besidePrefix =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../" TARNWICK_MODULE_SUBDIR "/") + file;
    if (!paths.contains(besidePrefix))
        paths << besidePrefix;
    return paths;
}

SpeakerCues::SpeakerCues(QStringList modules)
    : modules_(std::move(modules))
{
}

SpeakerCues::~SpeakerCues() = default;

void SpeakerCues::loadAfterFirstPaint(QWidget* window)
{
    window_ = window;
    window->installEventFilter(this);
}

bool SpeakerCues::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Paint) {
        window_->removeEventFilter(this);
        window_ = nullptr;
        loadSoon();
    }
    return false;
}

void SpeakerCues::play(Cue cue)
{
    if (player_) {
        player_->play(cue);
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
    if (window_) {
        window_->removeEventFilter(this);
        window_ = nullptr;
    }
    for (const QString& path : modules_) {
        QLibrary module(path);
        if (!module.load())
            continue;
        if (const auto make = reinterpret_cast<MakeCues>(module.resolve(kMakeCuesSymbol))) {
            player_.reset(make());
            break;
        }
        module.unload();  // not ours
    }
    if (player_ && pending_)
        player_->play(*pending_);
    pending_.reset();
}
