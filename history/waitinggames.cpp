#include "waitinggames.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

#include <atomic>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace history {

namespace {

constexpr char kFormat[] = "Tarnwick waiting games";
constexpr int kFormatVersion = 1;
// A waiting file is a few kB a game; far more is not one of ours.
constexpr qint64 kLargestFile = 64 * 1024 * 1024;
constexpr int kLockWaitMs = 2000;

QJsonObject ToJson(const GameRecord& game)
{
    QJsonArray words;
    for (const GameRecord::Word& word : game.words)
        words.append(QJsonArray{word.word, word.points});
    QJsonArray layouts;
    for (const QString& layout : game.layouts)
        layouts.append(layout);
    return {
        {QStringLiteral("key"), game.key},
        {QStringLiteral("started"), QString::number(game.started.toMSecsSinceEpoch())},
        {QStringLiteral("ended"), QString::number(game.ended.toMSecsSinceEpoch())},
        {QStringLiteral("timed"), game.timed},
        {QStringLiteral("score"), game.score},
        {QStringLiteral("name"), game.name},
        {QStringLiteral("words"), words},
        {QStringLiteral("longestWord"), game.longestWord},
        {QStringLiteral("layouts"), layouts},
        {QStringLiteral("bestScore"), game.bestScore},
        {QStringLiteral("day"), game.day.isValid() ? game.day.toString(Qt::ISODate) : QString()},
        {QStringLiteral("dailyGenerator"), game.dailyGenerator},
        {QStringLiteral("language"), game.language},
    };
}

bool FromJson(const QJsonObject& object, GameRecord& game)
{
    bool startedOk = false;
    bool endedOk = false;
    game.key = object.value(QStringLiteral("key")).toString();
    game.started = QDateTime::fromMSecsSinceEpoch(
        object.value(QStringLiteral("started")).toString().toLongLong(&startedOk), Qt::UTC);
    game.ended = QDateTime::fromMSecsSinceEpoch(object.value(QStringLiteral("ended")).toString().toLongLong(&endedOk),
                                                Qt::UTC);
    game.timed = object.value(QStringLiteral("timed")).toBool(true);
    game.score = object.value(QStringLiteral("score")).toInt();
    game.name = object.value(QStringLiteral("name")).toString();
    for (const QJsonValue& word : object.value(QStringLiteral("words")).toArray())
        game.words.push_back({word.toArray().at(0).toString(), word.toArray().at(1).toInt()});
    game.longestWord = object.value(QStringLiteral("longestWord")).toString();
    for (const QJsonValue& layout : object.value(QStringLiteral("layouts")).toArray())
        game.layouts.push_back(layout.toString());
    game.bestScore = object.value(QStringLiteral("bestScore")).toInt();
    game.day = QDate::fromString(object.value(QStringLiteral("day")).toString(), Qt::ISODate);
    game.dailyGenerator = game.day.isValid() ? object.value(QStringLiteral("dailyGenerator")).toInt() : 0;
    game.daily = game.day.isValid() ? GameRecord::Daily::Result : GameRecord::Daily::No;
    game.language = object.value(QStringLiteral("language")).toString(QStringLiteral("en"));
    return !game.key.isEmpty() && startedOk && endedOk;
}

enum class Read { Nothing, Games, Unreadable, NotAFile };

// The file's games; a file that is there but holds no games of this format is Unreadable.
Read ReadFile(const QString& path, std::vector<GameRecord>& games, QString& why)
{
    games.clear();
    if (const QString what = NotAFile(path); !what.isEmpty()) {
        why = QStringLiteral("%1 is %2, not a file").arg(QDir::toNativeSeparators(path), what);
        return Read::NotAFile;
    }
    QFile file(path);
    if (!file.exists())
        return Read::Nothing;
    if (file.size() > kLargestFile || !file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(path));
        return Read::Unreadable;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject top = document.object();
    if (top.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)
        || top.value(QStringLiteral("version")).toInt() != kFormatVersion) {
        why = QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(path));
        return Read::Unreadable;
    }
    for (const QJsonValue& value : top.value(QStringLiteral("games")).toArray()) {
        GameRecord game;
        if (!FromJson(value.toObject(), game)) {
            why = QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(path));
            games.clear();
            return Read::Unreadable;
        }
        games.push_back(std::move(game));
    }
    return Read::Games;
}

QString NewKey()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(++counter);
}

}  // namespace

QString NotAFile(const QString& path, bool followLink)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return {};
    if (S_ISLNK(info.st_mode)) {
        if (!followLink)
            return QStringLiteral("a symbolic link");
        if (::stat(native.constData(), &info) != 0)
            return QStringLiteral("a link to nothing");
    }
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a FIFO");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
#else
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isSymLink() && !followLink)
        return QStringLiteral("a symbolic link");
    return info.isFile() ? QString() : info.isDir() ? QStringLiteral("a folder") : QStringLiteral("not a regular file");
#endif
}

WaitingGames::WaitingGames(QString path)
    : path_(std::move(path))
{
}

std::vector<GameRecord> WaitingGames::Games(QString* why) const
{
    std::vector<GameRecord> games;
    QString problem;
    ReadFile(path_, games, problem);
    if (why)
        *why = problem;
    return games;
}

int WaitingGames::Count() const
{
    return int(Games().size());
}

bool WaitingGames::Add(GameRecord& game, QString& why)
{
    game.key = NewKey();
    return Change([&game](std::vector<GameRecord>& games) { games.push_back(game); }, why);
}

bool WaitingGames::Remove(const QSet<QString>& keys, QString& why)
{
    if (keys.isEmpty())
        return true;
    return Change(
        [&keys](std::vector<GameRecord>& games) {
            std::erase_if(games, [&keys](const GameRecord& game) { return keys.contains(game.key); });
        },
        why);
}

bool WaitingGames::Change(const std::function<void(std::vector<GameRecord>&)>& change, QString& why)
{
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("its folder %1 could not be made").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // A lock opened where a FIFO stands blocks for good; only a regular file (or nothing) is one.
    const QString lockPath = path_ + QStringLiteral(".lock");
    if (const QString what = NotAFile(lockPath); !what.isEmpty()) {
        why = QStringLiteral("%1 is %2, not a lock").arg(QDir::toNativeSeparators(lockPath), what);
        return false;
    }
    QLockFile lock(lockPath);
    if (!lock.tryLock(kLockWaitMs)) {
        why = QStringLiteral("another Tarnwick holds %1").arg(QDir::toNativeSeparators(lockPath));
        return false;
    }
    std::vector<GameRecord> games;
    const Read read = ReadFile(path_, games, why);
    if (read == Read::NotAFile)
        return false;
    if (read == Read::Unreadable) {
        // Never written over: what it holds may be games.
        QString aside = path_ + QStringLiteral(".bad");
        for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
            aside = path_ + QStringLiteral(".bad.%1").arg(n);
        if (!QFile::rename(path_, aside))
            return false;
        setAside_ = aside;
        games.clear();
    }
    why.clear();
    change(games);
    if (games.empty()) {
        if (QFile::remove(path_) || !QFileInfo::exists(path_))
            return true;
        why = QStringLiteral("%1 could not be removed").arg(QDir::toNativeSeparators(path_));
        return false;
    }
    QJsonArray array;
    for (const GameRecord& game : games)
        array.append(ToJson(game));
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("format"), QLatin1String(kFormat)},
                                                       {QStringLiteral("version"), kFormatVersion},
                                                       {QStringLiteral("games"), array}})
                                 .toJson(QJsonDocument::Indented);
    // Unbuffered: a buffered QSaveFile commits a short file on a full disk.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        why = QStringLiteral("%1 could not be written (%2)").arg(QDir::toNativeSeparators(path_), file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace history
