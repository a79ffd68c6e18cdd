/*
 * Holds finished games and started day's attempts in a text file, one line each, until they are
 * removed by uid. Adding appends a synced line under a lock file; removing rewrites the file
 * without the given uids, or deletes it when no game is left. Reading goes through index_, rebuilt
 * when the file's size or modification time changes, and gives out shared snapshots whose entries
 * are offsets into the snapshot's own bytes. In the current format a game's JSON is parsed only
 * when that game is asked for. Append and Remove take the lock, Rewrite relies on its caller
 * holding it, and reading takes none.
 */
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
#include <QUuid>

#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace history {

namespace {

// Split starts at the byte after this, newline included, so the first game line is at offset 25.
// Rewrite takes a result equal to it as a file with no games left.
constexpr char kHeader[] = "Tarnwick waiting games 2\n";
// The first version held every game in one JSON document; it is still read, and rewritten as lines.
constexpr char kFormatV1[] = "Tarnwick waiting games";
// A game is a few kB; far more than a year of games is not a file of ours.
constexpr qint64 kLargestFile = 512 * 1024 * 1024;
// Past this wait TakeLock gives up, and the add or remove that wanted the lock returns false.
constexpr int kLockWaitMs = 2000;

QJsonObject ToJson(const GameRecord& game)
{
    QJsonArray words;
    for (const GameRecord::Word& word : game.words)
        words.append(QJsonArray{word.word, word.points});
    QJsonArray layouts;
    for (const QString& layout : game.layouts)
        layouts.append(layout);
    // Times are written as decimal strings, since a JSON number is read as a double by many
    // parsers. FromJson expects strings: a plain number there would fail its check and make the
    // game unreadable. The record's daily is not written, as FromJson works it out from day.
    return {
        {QStringLiteral("uid"), game.uid},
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

// Needs a fresh game, since words and layouts are appended to what it holds. Missing fields fall
// back to defaults; only an empty uid or a time that is no number makes it fail.
bool FromJson(const QJsonObject& object, GameRecord& game)
{
    bool startedOk = false;
    bool endedOk = false;
    game.uid = object.value(QStringLiteral("uid")).toString();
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
    // A record without a valid day gets generator 0 and Daily::No. One with a day comes back as
    // Daily::Result, whatever its daily was when written.
    game.dailyGenerator = game.day.isValid() ? object.value(QStringLiteral("dailyGenerator")).toInt() : 0;
    game.daily = game.day.isValid() ? GameRecord::Daily::Result : GameRecord::Daily::No;
    // The default serves records without this field; a language written as an empty string comes
    // back empty.
    game.language = object.value(QStringLiteral("language")).toString(QStringLiteral("en"));
    return !game.uid.isEmpty() && startedOk && endedOk;
}

// "<uid> <F|S> <pid> <day|-> <language> <game as JSON>": what the index needs stands before the JSON.
QByteArray LineOf(const GameRecord& game, bool finished)
{
    // ParseLine splits at the first five spaces, so none of these fields may hold one. Compact
    // JSON escapes line breaks inside strings, so the only newline is the one ending the line. An
    // empty language becomes "en" here, which keeps the field from being empty. Example: "ab F 7 -
    // en {...}" is finished game ab, written by process 7, with no day.
    return game.uid.toUtf8() + (finished ? " F " : " S ") + QByteArray::number(QCoreApplication::applicationPid())
        + ' ' + (game.day.isValid() ? game.day.toString(Qt::ISODate).toLatin1() : QByteArray("-")) + ' '
        + (game.language.isEmpty() ? QByteArray("en") : game.language.toUtf8()) + ' '
        + QJsonDocument(ToJson(game)).toJson(QJsonDocument::Compact) + '\n';
}

// A v1 file's games as lines, each known by its old key: a game an older copy left goes in once too.
bool LinesOfV1(const QByteArray& bytes, QByteArray& lines)
{
    // Bytes that are not JSON give an empty object, which fails the format test below. One game
    // that cannot be read fails the whole conversion, and Split then marks the entire file as
    // damaged.
    const QJsonObject top = QJsonDocument::fromJson(bytes).object();
    if (top.value(QStringLiteral("format")).toString() != QLatin1String(kFormatV1)
        || top.value(QStringLiteral("version")).toInt() != 1)
        return false;
    lines = kHeader;
    for (const QJsonValue& value : top.value(QStringLiteral("games")).toArray()) {
        QJsonObject object = value.toObject();
        // Built from the stored key, the uid is the same at each conversion, so a uid taken from a
        // snapshot still matches when Remove converts the file again.
        object.insert(QStringLiteral("uid"), QStringLiteral("v1-") + object.value(QStringLiteral("key")).toString());
        GameRecord game;
        if (!FromJson(object, game))
            return false;
        // Marked finished, so the process id LineOf puts in, that of the converting process, has
        // no say in whether the game waits.
        lines += LineOf(game, true);
    }
    return true;
}

// Whether the copy of the game with process id @p pid still runs: its attempt is not left yet.
// A process id taken since by another program (after a restart, say) is no copy of the game.
bool Runs(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return true;
#ifdef Q_OS_UNIX
    // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does but
    // belongs to another user. Ids of 0 and below are refused first, because kill takes them as
    // process groups.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
#ifdef Q_OS_LINUX
    const auto name = [](const QString& process) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(process));
        return comm.open(QIODevice::ReadOnly) ? comm.readAll() : QByteArray();
    };
    static const QByteArray ours = name(QStringLiteral("self"));
    const QByteArray theirs = name(QString::number(pid));
    // When either name cannot be read the process counts as running, so a live attempt is not
    // taken for one that was left.
    return ours.isEmpty() || theirs.isEmpty() || theirs == ours;
#else
    return true;
#endif
#else
    return false;
#endif
}

// A missing file is a success with empty bytes, which callers take as no games. The kind of file
// is checked before opening, since opening a FIFO would block.
bool ReadBytes(const QString& path, QByteArray& bytes, QString& why)
{
    if (const QString what = NotAFile(path); !what.isEmpty()) {
        why = QStringLiteral("%1 is %2, not a file").arg(QDir::toNativeSeparators(path), what);
        return false;
    }
    QFile file(path);
    bytes.clear();
    if (!file.exists())
        return true;
    if (file.size() > kLargestFile || !file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(path));
        return false;
    }
    bytes = file.readAll();
    return true;
}

// QSaveFile writes to a temporary file and renames it on commit, so a failure at any step leaves
// the old file as it was. The error text is taken before cancelWriting.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString& why)
{
    // Unbuffered: a buffered QSaveFile commits a short file on a full disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        why = QStringLiteral("%1 could not be written (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

// The file's lock: only a regular file (or nothing) is one, since a lock opened where a FIFO stands
// blocks for good. Null, with @p why, when it cannot be had.
std::unique_ptr<QLockFile> TakeLock(const QString& path, QString& why)
{
    // The folder is made first because the lock file stands in it, and on a first run it may not
    // exist yet.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("its folder %1 could not be made").arg(QDir::toNativeSeparators(folder));
        return nullptr;
    }
    const QString lockPath = path + QStringLiteral(".lock");
    if (const QString what = NotAFile(lockPath); !what.isEmpty()) {
        why = QStringLiteral("%1 is %2, not a lock").arg(QDir::toNativeSeparators(lockPath), what);
        return nullptr;
    }
    // The lock is let go when the returned pointer is destroyed, so a caller must keep it until
    // its last write is done.
    auto lock = std::make_unique<QLockFile>(lockPath);
    if (!lock->tryLock(kLockWaitMs)) {
        why = QStringLiteral("another Tarnwick holds %1").arg(QDir::toNativeSeparators(lockPath));
        return nullptr;
    }
    return lock;
}

}  // namespace
QString AsideName(const QString& path)
{
    QString aside = path + QStringLiteral(".bad");
    // exists() follows links and is false for one that points to nothing, so links are tested
    // separately. With ".bad" and ".bad.2" taken, the result ends in ".bad.3".
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".bad.%1").arg(n);
    return aside;
}

QString NotAFile(const QString& path, bool followLink)
{
#ifdef Q_OS_UNIX
    // lstat looks at the link itself, not at its target. If it fails, for whatever reason, the
    // path is treated as naming nothing and the result is empty.
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return {};
    if (S_ISLNK(info.st_mode)) {
        if (!followLink)
            return QStringLiteral("a symbolic link");
        // stat overwrites info with the target's, so the tests below then judge the target.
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
    // exists() is false for a link to nothing, which must still be reported, hence the second
    // test.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isSymLink() && !followLink)
        return QStringLiteral("a symbolic link");
    return info.isFile() ? QString() : info.isDir() ? QStringLiteral("a folder") : QStringLiteral("not a regular file");
#endif
}

namespace {

// The index's fields of one line; its JSON is read only when its game is asked for.
bool ParseLine(QByteArrayView line, WaitingGames::Entry& entry)
{
    // Needs entry.from set by the caller, as json is counted from it. For "ab F 7 - en {}" at
    // offset 25 the line has 14 bytes and 2 are left after the fields, so json is 25 + 12 = 37.
    QByteArrayView rest = line;
    QByteArrayView fields[5];
    for (QByteArrayView& field : fields) {
        const qsizetype space = rest.indexOf(' ');
        // Covers both a missing space (-1) and an empty field (0).
        if (space <= 0)
            return false;
        field = rest.first(space);
        rest = rest.sliced(space + 1);
    }
    bool pidOk = false;
    entry.uid = QString::fromUtf8(fields[0]);
    entry.finished = fields[1] == "F";
    entry.pid = fields[2].toLongLong(&pidOk);
    entry.day = fields[3] == "-" ? QDate() : QDate::fromString(QString::fromLatin1(fields[3]), Qt::ISODate);
    entry.language = QString::fromUtf8(fields[4]);
    entry.json = entry.from + (line.size() - rest.size());
    // Only the outer braces of the JSON are looked at, so a line can pass here and still be
    // refused by Snapshot::Game.
    return pidOk && (entry.finished || fields[1] == "S") && (fields[3] == "-" || entry.day.isValid())
        && rest.startsWith('{') && rest.endsWith('}');
}

}  // namespace

WaitingGames::WaitingGames(QString path)
    : path_(std::move(path))
{
}

const WaitingGames::Index& WaitingGames::Read() const
{
    const QFileInfo info(path_);
    // A link to nothing counts as there, so that ReadBytes gets to report it instead of the file
    // seeming absent. A size of -1 stands for no file.
    const bool there = info.exists() || info.isSymLink();
    const qint64 size = there ? info.size() : -1;
    const qint64 modified = there ? info.lastModified().toMSecsSinceEpoch() : 0;
    // The waiting pointer is null until the first read. Without that test a missing file, with
    // size -1 and time 0, would match the fresh index and a null snapshot would be returned.
    if (index_.waiting && size == index_.size && modified == index_.modified)
        return index_;
    index_ = Index{};
    index_.size = size;
    index_.modified = modified;
    // A new snapshot is made rather than the old one refilled, so whoever still holds the old one
    // keeps bytes and offsets that match.
    auto snapshot = std::make_shared<Snapshot>();
    index_.waiting = snapshot;
    QByteArray bytes;
    if (!ReadBytes(path_, bytes, snapshot->problem))
        return index_;
    Lines lines = Split(bytes);
    index_.damaged = !lines.damaged.empty();
    index_.v1 = lines.v1;
    // Finished uids are gathered in a first pass because an attempt's line stands before its
    // finished one. Lines S a, F a, F a thus give one entry, the first F. The tried list takes in
    // all the readable lines, even those left out of the entries.
    QSet<QString> finished;
    for (const Entry& entry : lines.entries) {
        if (entry.finished)
            finished.insert(entry.uid);
        index_.tried.emplace_back(entry.day, entry.language);
    }
    QSet<QString> seen;
    for (Entry& entry : lines.entries) {
        if ((entry.finished || !finished.contains(entry.uid)) && !seen.contains(entry.uid)) {
            seen.insert(entry.uid);
            snapshot->entries.push_back(std::move(entry));
        }
    }
    // The entries' offsets count within these bytes, which for a v1 file are the converted lines
    // and not what is on disk.
    snapshot->bytes = std::move(lines.bytes);
    return index_;
}

WaitingGames::Lines WaitingGames::Split(const QByteArray& read)
{
    Lines lines;
    // Offsets refer to lines.bytes, not to the argument, since a v1 file is replaced by its
    // converted lines below. Empty input gives no entries and no damage.
    lines.bytes = read;
    QByteArray& bytes = lines.bytes;
    if (bytes.isEmpty())
        return lines;
    if (!bytes.startsWith(kHeader)) {
        QByteArray converted;
        if (!LinesOfV1(bytes, converted)) {
            lines.damaged.push_back({0, bytes.size()});  // no file of ours: kept aside whole
            return lines;
        }
        lines.v1 = true;
        bytes = converted;
    }
    for (qsizetype at = qstrlen(kHeader); at < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', at);
        // A last line without its newline counts as damaged even if it would parse, because its
        // end may be missing.
        const bool cut = end < 0;
        if (cut)
            end = bytes.size();
        Entry entry;
        entry.from = at;
        entry.to = cut ? end : end + 1;
        if (!cut && ParseLine(QByteArrayView(bytes).sliced(at, end - at), entry))
            lines.entries.push_back(std::move(entry));
        else
            lines.damaged.push_back({entry.from, entry.to});
        // After a cut line end is the size of the bytes, so this steps past it and the loop stops.
        at = end + 1;
    }
    return lines;
}

std::shared_ptr<const WaitingGames::Snapshot> WaitingGames::Waiting() const
{
    return Read().waiting;
}

bool WaitingGames::Snapshot::Waits(const Entry& entry)
{
    // Asked anew at each call and not stored: a copy can stop running without the file changing,
    // and its attempt waits from then on.
    return entry.finished || !Runs(entry.pid);
}

std::optional<GameRecord> WaitingGames::Snapshot::Game(const Entry& entry) const
{
    GameRecord game;
    QJsonParseError error;
    // The bytes are parsed in place without a copy, which holds because the snapshot outlives the
    // call. The length leaves out the newline: with json 37 and to 40 it is 40 - 1 - 37 = 2, just
    // "{}".
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(bytes.constData() + entry.json, entry.to - 1 - entry.json), &error);
    // The uid is stored twice, before the JSON and in it; a line where the two differ is refused
    // like one that does not parse.
    if (error.error != QJsonParseError::NoError || !FromJson(document.object(), game) || game.uid != entry.uid)
        return std::nullopt;
    return game;
}

std::vector<GameRecord> WaitingGames::Games(QString* why) const
{
    const std::shared_ptr<const Snapshot> waiting = Waiting();
    if (why)
        *why = waiting->problem;
    std::vector<GameRecord> games;
    // Attempts still being played are passed over, and so are games whose JSON cannot be read.
    // Count does not parse, so it can be higher than the number of games returned here.
    for (const Entry& entry : waiting->entries) {
        if (!Snapshot::Waits(entry))
            continue;
        if (std::optional<GameRecord> game = waiting->Game(entry))
            games.push_back(std::move(*game));
    }
    return games;
}

int WaitingGames::Count() const
{
    // The reference outlives the pointer returned by Waiting because index_ holds the same
    // snapshot until the next Read rebuilds it.
    const std::vector<Entry>& entries = Waiting()->entries;
    return int(std::count_if(entries.begin(), entries.end(), &Snapshot::Waits));
}

bool WaitingGames::DayTried(const QDate& day, const QString& language) const
{
    // Looks at attempts still running as well as finished games. The language must match the field
    // in the line exactly, so a game without one is found under "en".
    const auto& tried = Read().tried;
    return std::find(tried.begin(), tried.end(), std::pair(day, language)) != tried.end();
}

bool WaitingGames::Add(GameRecord& game, QString& why)
{
    // The uid stays in the game even when the append fails, so a further try is known as the same
    // game.
    if (game.uid.isEmpty())
        game.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return Append(LineOf(game, true), why);
}

bool WaitingGames::Begin(GameRecord& game, QString& why)
{
    if (game.uid.isEmpty())
        game.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The line carries this process's id, so the attempt does not wait while this copy runs. A
    // later Add with the same uid takes its place in the snapshot.
    return Append(LineOf(game, false), why);
}

bool WaitingGames::Append(const QByteArray& line, QString& why)
{
    // Held to the end of the function, so the look at the file's head and tail and the write that
    // follows form one step for other copies.
    const std::unique_ptr<QLockFile> lock = TakeLock(path_, why);
    if (!lock)
        return false;
    if (const QString what = NotAFile(path_); !what.isEmpty()) {
        why = QStringLiteral("%1 is %2, not a file").arg(QDir::toNativeSeparators(path_), what);
        return false;
    }
    QFile file(path_);
    // Only its head and its last byte are read: a large file costs an append like a small one.
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(qstrlen(kHeader));
        const bool ours = head == kHeader;
        // False when the last byte is not a newline, that is when an earlier write was cut short;
        // the new line then gets a newline before it.
        const bool whole = file.size() == 0 || (file.seek(file.size() - 1) && file.read(1) == "\n");
        file.close();
        // Turns a v1 file into lines, or moves a foreign one aside. As ours stays false, the
        // append is skipped and the whole-file write at the end adds the line. An empty file also
        // comes this way, with nothing for Rewrite to change.
        if (!ours && !Rewrite({}, why))  // an older version's file, or no file of ours: lines first
            return false;
        QFile appended(path_);
        if (ours && appended.open(QIODevice::Append | QIODevice::Unbuffered)) {
            // A line cut short by a kill stays a line of its own, kept aside at the next rewrite.
            const QByteArray bytes = whole ? line : '\n' + line;
            const bool done = appended.write(bytes) == bytes.size() && appended.flush();
#ifdef Q_OS_UNIX
            // Success is reported only after fsync, once the line has been handed on to the disk
            // and not just to the system's cache.
            const bool synced = done && ::fsync(appended.handle()) == 0;
#else
            const bool synced = done;
#endif
            if (synced)
                return true;
            why = QStringLiteral("%1 could not be written (%2)").arg(QDir::toNativeSeparators(path_), appended.errorString());
            // What a full disk let through is a cut line at most: kept aside, never taken for a game.
            return false;
        }
        if (ours) {
            why = QStringLiteral("%1 could not be written (%2)").arg(QDir::toNativeSeparators(path_), appended.errorString());
            return false;
        }
    } else if (file.exists()) {
        why = QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(path_));
        return false;
    }
    // Reached when there is no file, or when it did not start with the header. It is read afresh
    // because Rewrite may just have replaced or removed it.
    QByteArray bytes;
    QString problem;
    if (!ReadBytes(path_, bytes, problem)) {
        why = problem;
        return false;
    }
    // For a new file the header and the first line go out in a single commit, so other copies do
    // not see one without the other.
    if (bytes.isEmpty())
        bytes = kHeader;
    return WriteWhole(path_, bytes + line, why);
}

bool WaitingGames::Remove(const QSet<QString>& uids, QString& why, const QSet<QString>& unreadable)
{
    // With nothing to remove the lock is taken only if damaged or v1 lines call for a rewrite.
    if (uids.isEmpty() && unreadable.isEmpty() && !Read().damaged && !Read().v1)
        return true;
    const std::unique_ptr<QLockFile> lock = TakeLock(path_, why);
    if (!lock)
        return false;
    // Every game of the file as last read is gone and nothing was added since (appends take the
    // lock): the file goes without being read again, however long it was.
    const Index& index = Read();
    const bool allGone = !index.damaged && !index.v1 && unreadable.isEmpty()
        && std::all_of(index.waiting->entries.begin(), index.waiting->entries.end(),
                       [&uids](const Entry& entry) { return uids.contains(entry.uid); });
    // A size of -1 means no file; Rewrite then finds nothing to change and returns true.
    if (allGone && index.size >= 0) {
        if (QFile::remove(path_))
            return true;
        why = QStringLiteral("%1 could not be removed").arg(QDir::toNativeSeparators(path_));
        return false;
    }
    // The unreadable uids are added to the gone ones so that Rewrite sees a change. It tests for
    // unreadable first, so those lines go aside and are not dropped.
    return Rewrite(uids + unreadable, why, unreadable);
}

// Under the lock: the file again without the games of @p gone, in this version's lines, with
// damaged lines and the games of @p unreadable kept aside.
bool WaitingGames::Rewrite(const QSet<QString>& gone, QString& why, const QSet<QString>& unreadable)
{
    // Reads the file itself rather than the index. Its entries still hold repeated lines, so both
    // the start line and the finished line of a removed uid go.
    QByteArray read;
    if (!ReadBytes(path_, read, why))
        return false;
    const Lines lines = Split(read);
    QByteArray kept = kHeader;
    QByteArray aside;
    for (const auto& [from, to] : lines.damaged) {
        aside += QByteArrayView(lines.bytes).sliced(from, to - from);
        if (!aside.endsWith('\n'))
            aside += '\n';  // a line cut short stays a line of its own there too
    }
    bool changed = lines.v1 || !lines.damaged.empty();
    for (const Entry& entry : lines.entries) {
        const QByteArrayView line = QByteArrayView(lines.bytes).sliced(entry.from, entry.to - entry.from);
        if (unreadable.contains(entry.uid))
            aside += line;
        else if (!gone.contains(entry.uid))
            kept += line;
        changed = changed || gone.contains(entry.uid);
    }
    // Nothing to drop or convert: the file keeps its bytes and its modification time, so cached
    // indexes stay valid.
    if (!changed)
        return true;
    if (!aside.isEmpty()) {
        // Never dropped: what could not be read may still be a game.
        const QString name = AsideName(path_);
        // Written before the main file is touched. If it fails the main file still holds the
        // lines, and a crash between the two writes leaves them in both places instead of in
        // neither.
        if (!WriteWhole(name, aside, why))
            return false;
        // Kept until TakeSetAside hands it over and clears it; a later rewrite that sets lines
        // aside replaces it.
        setAside_ = name;
    }
    if (kept == kHeader) {
        // A failed remove still counts as success when the path no longer exists, as the file
        // being gone is all that is wanted.
        if (QFile::remove(path_) || !QFileInfo::exists(path_))
            return true;
        why = QStringLiteral("%1 could not be removed").arg(QDir::toNativeSeparators(path_));
        return false;
    }
    return WriteWhole(path_, kept, why);
}

}  // namespace history
