/*
 * Plays each cue from a copy of its embedded wave, padded with silence and written to a temporary
 * folder. A cue's effect is made on its first play and kept for later ones. At most one cue sounds
 * and at most one waits for its load; the status handler starts the waiting one.
 */
#include "speakers.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QResource>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtEndian>

QByteArray PaddedWave(const QByteArray& wave, int leadMs, int tailMs)
{
    if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE")
        return {};
    qsizetype fmtAt = -1;  // where the "fmt " and "data" chunks' bodies start in the file
    quint32 fmtSize = 0;
    qsizetype samplesAt = -1;
    quint32 samplesSize = 0;
    for (qsizetype at = 12; at + 8 <= wave.size();) {
        const QByteArray id = wave.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wave.constData() + at + 4);
        // A chunk claiming more bytes than are left makes the file invalid. The loop's condition
        // keeps the subtraction from going below zero.
        if (size > quint32(wave.size() - at - 8))
            return {};
        if (id == "fmt ") {
            fmtAt = at + 8;
            fmtSize = size;
        } else if (id == "data") {
            samplesAt = at + 8;
            samplesSize = size;
        }
        // RIFF chunks start at even offsets, so a body of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size % 2);
    }
    // The fields read below reach byte 16 of the format chunk.
    if (fmtAt < 0 || fmtSize < 16 || samplesAt < 0 || samplesSize == 0)
        return {};
    const char* const format = wave.constData() + fmtAt;
    const quint32 byteRate = qFromLittleEndian<quint32>(format + 8);
    const quint16 blockAlign = qFromLittleEndian<quint16>(format + 12);
    const quint16 bits = qFromLittleEndian<quint16>(format + 14);
    if (qFromLittleEndian<quint16>(format) != 1 || blockAlign == 0)  // PCM only
        return {};
    const QByteArray fmt = wave.mid(fmtAt, fmtSize);
    const QByteArray samples = wave.mid(samplesAt, samplesSize);
    const char silence = bits == 8 ? char(0x80) : char(0);  // 8-bit samples are unsigned
    // Dividing before multiplying rounds down to whole sample frames, so the channels stay
    // aligned. At 44100 bytes a second and 4 to a frame, 50 ms is 2205 bytes, cut to 2204.
    auto pad = [&](int ms) { return QByteArray(qsizetype(byteRate) * ms / 1000 / blockAlign * blockAlign, silence); };
    const QByteArray data = pad(leadMs) + samples + pad(tailMs);

    QByteArray out;
    auto put32 = [&out](quint32 v) { out.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header but counts the padding byte. A format of 16
    // and data of 1000 give 4 + 8 + 16 + 8 + 1000 = 1036.
    put32(quint32(4 + 8 + fmt.size() + 8 + data.size() + data.size() % 2));
    out += "WAVEfmt ";
    put32(quint32(fmt.size()));
    out += fmt;
    out += "data";
    put32(quint32(data.size()));
    out += data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

EffectCues::EffectCues() = default;

EffectCues::~EffectCues()
{
    // The effects go before the members do, so the temporary folder outlives those playing from
    // it. Slots never used are null, which delete accepts.
    for (QSoundEffect* effect : effects_)
        delete effect;
}

QSoundEffect* EffectCues::effect(Cue cue)
{
    // A reference to the slot, so that the new effect is stored in the array.
    QSoundEffect*& effect = effects_[static_cast<std::size_t>(cue)];
    if (!effect) {
        effect = new QSoundEffect;
        // A play() while the sound still loads is dropped, so it waits here instead.
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [this, effect = effect] {
            if (pending_ == effect && effect->status() == QSoundEffect::Ready) {
                pending_ = nullptr;
                effect->play();
            }
        });
        // Set after the connection, so no status change of the load is missed.
        effect->setSource(source(cue));
    }
    return effect;
}

QUrl EffectCues::source(Cue cue)
{
    const QString resource = CueResource(cue);
    if (!folder_)
        folder_ = std::make_unique<QTemporaryDir>();
    const QByteArray padded = PaddedWave(QResource(resource).uncompressedData(), 50, 200);
    // Dropping the leading ":/" turns ":/SNDCLICK" into "SNDCLICK.wav".
    QFile copy(folder_->filePath(resource.mid(2) + QStringLiteral(".wav")));
    if (folder_->isValid() && !padded.isEmpty() && copy.open(QIODevice::WriteOnly)
        && copy.write(padded) == padded.size())
        return QUrl::fromLocalFile(copy.fileName());
    return QUrl(QStringLiteral("qrc") + resource);  // unpadded, but better than nothing
}

void EffectCues::play(Cue cue)
{
    // Each effect would say it again as its sound loads: say it once, and make none.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        if (!toldNoDevice_)
            qWarning("No audio device detected: Tarnwick plays without sound.");
        toldNoDevice_ = true;
        return;
    }
    QSoundEffect* next = effect(cue);
    if (sounding_)
        sounding_->stop();
    // From here the new cue replaces both the sounding and the waiting one. Clearing pending_
    // keeps an earlier cue from sounding late, when its load ends.
    sounding_ = next;
    pending_ = nullptr;
    if (next->status() == QSoundEffect::Ready)
        next->play();
    else
        pending_ = next;
}
