#include "soundcues.h"

#include <QSoundEffect>
#include <QUrl>

QString CueResource(Cue cue)
{
    switch (cue) {
    case Cue::Click: return QStringLiteral(":/SNDCLICK");
    case Cue::Drip: return QStringLiteral(":/SNDDRIP");
    case Cue::Horn: return QStringLiteral(":/SNDHORN");
    case Cue::Clap: return QStringLiteral(":/SNDCLAP");
    }
    return {};
}

SpeakerCues::SpeakerCues() = default;

SpeakerCues::~SpeakerCues()
{
    for (QSoundEffect* effect : effects_)
        delete effect;
}

void SpeakerCues::play(Cue cue)
{
    QSoundEffect*& effect = effects_[static_cast<std::size_t>(cue)];
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl(QStringLiteral("qrc") + CueResource(cue)));
    }
    if (sounding_)
        sounding_->stop();
    sounding_ = effect;
    effect->play();
}
