#include "highscorestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

HighscoreStore::HighscoreStore(QString path, QString fallbackPath)
    : path_(std::move(path))
    , fallbackPath_(std::move(fallbackPath))
{
}

QString HighscoreStore::HighscorePathFor(const QString& executable)
{
    const QFileInfo info(executable);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(stem + QStringLiteral(".high"));
}

QString HighscoreStore::BesideExecutable()
{
    return HighscorePathFor(QCoreApplication::applicationFilePath());
}

QString HighscoreStore::PerUserFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tarnwick.high"));
}

QString HighscoreStore::activePath() const
{
    return !fallbackPath_.isEmpty() && QFileInfo::exists(fallbackPath_) ? fallbackPath_ : path_;
}

HighscoreStore::Loaded HighscoreStore::load()
{
    Loaded loaded;
    const QString path = activePath();
    QFile file(path);
    if (!file.exists())
        return loaded;
    QString why;
    if (file.open(QIODevice::ReadOnly)) {
        const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(file.readAll());
        loaded.rows = decoded.rows;
        why = decoded.error;
        if (why.isEmpty() && file.error() != QFileDevice::NoError)
            why = file.errorString();
    } else {
        why = file.errorString();
    }
    if (!why.isEmpty()) {
        damagedPath_ = path;
        loaded.problem = QStringLiteral("The high-score file %1 could not be read: %2.\n\n"
                                        "%3 of its rows could be read. The file will be kept "
                                        "beside the new table, with .bad added to its name.")
                             .arg(QDir::toNativeSeparators(path), why)
                             .arg(loaded.rows.size());
    }
    return loaded;
}

QString HighscoreStore::save(const QList<HighscoreRow>& rows)
{
    const QByteArray bytes = HighscoreFormat::Encode(rows);
    const QString target = activePath();
    QString why;
    if (write(target, bytes, why))
        return {};
    QString message = QStringLiteral("The high-score table could not be written to %1: %2.")
                          .arg(QDir::toNativeSeparators(target), why);
    if (fallbackPath_.isEmpty() || target == fallbackPath_)
        return message;
    QString fallbackWhy;
    if (write(fallbackPath_, bytes, fallbackWhy))
        return {};
    return message
        + QStringLiteral("\nNor to %1: %2.").arg(QDir::toNativeSeparators(fallbackPath_), fallbackWhy);
}

bool HighscoreStore::write(const QString& path, const QByteArray& bytes, QString& why)
{
    if (!damagedPath_.isEmpty() && path == damagedPath_ && QFileInfo::exists(path)) {
        QString aside = path + QStringLiteral(".bad");
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = path + QStringLiteral(".bad.%1").arg(n);
        if (!QFile::rename(path, aside)) {
            why = QStringLiteral("the unreadable file there could not be set aside");
            return false;
        }
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        why = QStringLiteral("its folder could not be created");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        why = file.errorString();
        return false;
    }
    if (path == damagedPath_)
        damagedPath_.clear();
    return true;
}
