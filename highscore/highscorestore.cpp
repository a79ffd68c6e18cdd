#include "highscorestore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>


#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

/// What is at a table's path now.
struct TableFile {
    bool exists = false;
    QByteArray bytes;
    QList<HighscoreRow> rows;  // what could be read
    QString problem;           // why it cannot be read; empty when it can
    // The file could not be opened (another user's table, say): it may be
    // good, so it is never set aside; it is only not written.
    bool denied = false;
};

#ifdef Q_OS_UNIX
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)).toLower();
}

// Opens without blocking and checks the opened file itself, so a FIFO, a
// device or a link to one is never waited on or read.
bool openRegularFile(const QString& path, QFile& file, TableFile& table)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat entry {};
    if (::lstat(native.constData(), &entry) != 0) {
        const int error = errno;
        table.exists = error != ENOENT;
        if (table.exists) {
            table.problem = systemError(error);
            table.denied = error == EACCES || error == EPERM;
        }
        return false;
    }
    table.exists = true;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        table.problem = error == ENOENT ? QStringLiteral("it is a link to a file that does not exist")
                                        : systemError(error);
        table.denied = error == EACCES || error == EPERM;
        return false;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        table.problem = QStringLiteral("it is not a regular file");
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        table.problem = file.errorString();
        return false;
    }
    return true;
}
#else
bool openRegularFile(const QString& path, QFile& file, TableFile& table)
{
    const QFileInfo info(path);
    table.exists = info.exists() || info.isSymLink();
    if (!table.exists)
        return false;
    if (!info.isFile()) {
        table.problem = QStringLiteral("it is not a regular file");
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.problem = file.errorString();
        table.denied = file.error() == QFileDevice::PermissionsError;
        return false;
    }
    return true;
}
#endif

bool readRegularFile(const QString& path, TableFile& table)
{
    QFile file;
    if (!openRegularFile(path, file, table))
        return false;
    // One byte past the size (or the bound) tells a file that grew while being read;
    // no more is asked for, as Qt makes room for all of it first.
    table.bytes = file.read(std::min(file.size(), HighscoreStore::kLargestFile) + 1);
    if (file.error() != QFileDevice::NoError)
        table.problem = file.errorString();
    return table.problem.isEmpty();
}

TableFile readTable(const QString& path)
{
    TableFile table;
    if (!readRegularFile(path, table))
        return table;
    if (table.bytes.size() > HighscoreStore::kLargestFile) {
        table.problem = QStringLiteral("it is larger than %1 MB, far more than any table of scores")
                            .arg(HighscoreStore::kLargestFile / (1024 * 1024));
        table.bytes.clear();
        return table;
    }
    HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(table.bytes);
    table.rows = std::move(decoded.rows);
    table.problem = decoded.error;
    return table;
}

// By the effective ids, as a game installed set-group-id writes its table.
// Elsewhere the lock and the save find out for themselves: a folder's
// read-only attribute on Windows says nothing of whether it can be written.
bool isWritableFolder([[maybe_unused]] const QString& folder)
{
#ifdef Q_OS_UNIX
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0;
#else
    return true;
#endif
}

// A folder that does not exist yet can be written when the nearest one that does can.
bool canBeWritten(const QString& folder)
{
    QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(at)) {
        const QString up = QFileInfo(at).absolutePath();
        if (up == at)
            return false;
        at = up;
    }
    return QFileInfo(at).isDir() && isWritableFolder(at);
}

// Another player's table that this player may not open.
bool isDenied([[maybe_unused]] const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    if (::faccessat(AT_FDCWD, native.constData(), R_OK, AT_EACCESS) == 0)
        return false;
    return errno == EACCES || errno == EPERM;
#else
    return false;
#endif
}

// Every path to one table file gives the same answer, so every copy of the
// game locks the same lock: links are followed to the file they name and the
// folder is made canonical. A link to anything but a regular file is not
// followed: what stands at the path is set aside, never written through.
QString resolveTable(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString at = absolute;
#ifdef Q_OS_UNIX
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray native = QFile::encodeName(at);
        struct stat entry {};
        if (::lstat(native.constData(), &entry) != 0 || !S_ISLNK(entry.st_mode))
            break;
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return absolute;
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        at = next.startsWith(u'/') ? next : at.left(at.lastIndexOf(u'/') + 1) + next;
    }
    struct stat reached {};
    if (at != absolute && (::stat(QFile::encodeName(at).constData(), &reached) != 0 || !S_ISREG(reached.st_mode)))
        return absolute;
    const qsizetype slash = at.lastIndexOf(u'/');
    char real[PATH_MAX];
    if (slash > 0 && ::realpath(QFile::encodeName(at.left(slash)).constData(), real))
        return QFile::decodeName(real) + at.mid(slash);
#endif
    return at;
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What stands at a lock's path when it cannot be a lock; empty when it can:
// nothing there, or a regular file. Looked at without following links, before
// QLockFile opens it: a FIFO there blocks its open for ever, a link to
// /dev/zero makes it read without end, a folder or a dangling link looks to it
// like a lock another copy holds.
QString whatIsNotALock([[maybe_unused]] const QString& lockPath)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(lockPath);
    struct stat entry {};
    if (::lstat(native.constData(), &entry) != 0 || S_ISREG(entry.st_mode))
        return {};
    if (S_ISLNK(entry.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
        target.truncate(std::max<ssize_t>(length, 0));
        return QStringLiteral("a symbolic link to %1").arg(nativePath(QFile::decodeName(target)));
    }
    if (S_ISDIR(entry.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(entry.st_mode))
        return QStringLiteral("a FIFO (named pipe)");
    if (S_ISSOCK(entry.st_mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(entry.st_mode) || S_ISBLK(entry.st_mode))
        return QStringLiteral("a device");
    return QStringLiteral("something that is not a file");
#else
    return {};
#endif
}

// A live copy writes its id into its lock microseconds after making it, and
// holds the file with flock from the start, so Qt refuses to remove a lock a
// live copy holds however it reads. An empty or unreadable lock older than
// this was left by a copy killed in between, or by something else.
constexpr int kUnwrittenLockMs = 300;

void clearUnwrittenLock(QLockFile& lock)
{
    const QFileInfo file(lock.fileName());
    if (!file.exists() || lock.getLockInfo(nullptr, nullptr, nullptr))
        return;
    const qint64 age = file.lastModified().msecsTo(QDateTime::currentDateTime());
    if (age < kUnwrittenLockMs)
        QThread::msleep(unsigned(kUnwrittenLockMs - std::max<qint64>(age, 0)));
    if (!lock.getLockInfo(nullptr, nullptr, nullptr))
        lock.removeStaleLockFile();
}

enum class Locking { Taken, Busy, NotALock, Denied, Failed };

Locking takeLock(QLockFile& lock, int waitMs, QString& why)
{
    const auto notALock = [&lock, &why] {
        const QString what = whatIsNotALock(lock.fileName());
        if (!what.isEmpty()) {
            why = QStringLiteral("at the path of its lock, %1, there is %2, not a lock file, so no other Tarnwick "
                                 "holds it; remove that to let the table be saved")
                      .arg(nativePath(lock.fileName()), what);
        }
        return !what.isEmpty();
    };
    if (notALock())
        return Locking::NotALock;
    // A save takes milliseconds; a lock this old was left by a copy that hung.
    lock.setStaleLockTime(60 * 1000);
    clearUnwrittenLock(lock);
    if (lock.tryLock(waitMs))
        return Locking::Taken;
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        if (notALock())
            return Locking::NotALock;
        why = QStringLiteral("its lock %1 stayed taken").arg(nativePath(lock.fileName()));
        return Locking::Busy;
    case QLockFile::PermissionError:
        why = QStringLiteral("its folder cannot be written");
        return Locking::Denied;
    default:
        why = QStringLiteral("its lock file could not be written; the disk may be full");
        return Locking::Failed;
    }
}

// Moves an unreadable file (or whatever else stands there) out of the way.
bool setAside(const QString& path, QString& aside)
{
    aside = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".bad.%1").arg(n);
    return QFile::rename(path, aside);
}

QString systemErrorNow(const QString& otherwise)
{
    const int error = errno;
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : otherwise;
}

// Unbuffered, so a full disk fails the write itself: buffered, Qt 6.4's
// QSaveFile loses the error of its last flush and commits a short file.
bool writeWhole(const QString& path, const QByteArray& bytes, QString& why)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()
        || file.error() != QFileDevice::NoError || !file.commit()) {
        // Qt says "Unknown error" for a write past a file-size limit; the system says more.
        why = systemErrorNow(file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

#ifdef Q_OS_UNIX
int openTableForWriting(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat opened {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Writes @p bytes over the file's own content, keeping its inode and so every hard link to it.
bool overwrite(const QString& path, const QByteArray& bytes, QString& why)
{
    errno = 0;
    const int fd = openTableForWriting(path);
    bool written = fd >= 0;
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += std::max<ssize_t>(n, 0);
    }
    written = written && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
    if (!written)
        why = systemErrorNow(QStringLiteral("it could not be written"));
    if (fd >= 0 && ::close(fd) != 0 && written) {
        why = systemErrorNow(QStringLiteral("it could not be written"));
        written = false;
    }
    return written;
}
#endif

// While a table shared by hard links is rewritten in place, its whole old content waits here.
QString rewriteCopyOf(const QString& table)
{
    return table + QStringLiteral(".rewriting");
}

bool rewriteInPlace([[maybe_unused]] const QString& table, [[maybe_unused]] const QByteArray& bytes,
                    [[maybe_unused]] const QByteArray& old, QString& why)
{
#ifdef Q_OS_UNIX
    const QString copy = rewriteCopyOf(table);
    if (!writeWhole(copy, old, why)) {
        why = QStringLiteral("no copy of it could be kept while it is rewritten: %1").arg(why);
        return false;
    }
    if (!overwrite(table, bytes, why)) {
        QString ignored;
        if (overwrite(table, old, ignored))
            QFile::remove(copy);
        return false;
    }
    QFile::remove(copy);
    return true;
#else
    why = QStringLiteral("it is shared by links");
    return false;
#endif
}

// A rewrite in place that did not finish (the copy was killed) leaves its copy: the table goes back to it.
void finishInterruptedRewrite([[maybe_unused]] const QString& table)
{
#ifdef Q_OS_UNIX
    const QString copy = rewriteCopyOf(table);
    TableFile kept;
    if (!readRegularFile(copy, kept) || !HighscoreFormat::Decode(kept.bytes).error.isEmpty())
        return;
    QString ignored;
    if (overwrite(table, kept.bytes, ignored))
        QFile::remove(copy);
#endif
}

// Holds a table shared by hard links by the file itself, since each of its
// names has a lock of its own beside it.
class LinkedTableLock {
public:
    LinkedTableLock() = default;
    LinkedTableLock(const LinkedTableLock&) = delete;
    LinkedTableLock& operator=(const LinkedTableLock&) = delete;
    ~LinkedTableLock()
    {
#ifdef Q_OS_UNIX
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }

    /// False when another copy held it all the time @p waitMs.
    bool take([[maybe_unused]] const QString& table, [[maybe_unused]] int waitMs)
    {
#ifdef Q_OS_UNIX
        fd_ = ::open(QFile::encodeName(table).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0)
            return true;  // nothing to hold: the save finds out what is there
        QDeadlineTimer deadline(waitMs);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return true;  // a file system without flock: the lock beside is all there is
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
#endif
        return true;
    }

private:
    int fd_ = -1;
};

// How many names the file has.
int linkCount([[maybe_unused]] const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISREG(entry.st_mode))
        return int(entry.st_nlink);
#endif
    return 1;
}

// QSaveFile names its temporary file "<table>.XXXXXX"; one left by a copy
// killed mid-save stays for good. Only files that look like nothing else are
// taken: six letters and digits not all small letters (a word such as
// "backup" may be the player's), a table's beginning or nothing inside, and
// older than any save takes.
void removeLeftoverTemporaries([[maybe_unused]] const QString& table)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(table);
    static const QRegularExpression suffix(QStringLiteral("^[A-Za-z0-9]{6}$"));
    static const QRegularExpression word(QStringLiteral("^[a-z]{6}$"));
    const QString prefix = info.fileName() + u'.';
    const QDir folder(info.absolutePath());
    const QDateTime old = QDateTime::currentDateTime().addSecs(-5 * 60);
    for (const QString& name : folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString rest = name.mid(prefix.size());
        if (!name.startsWith(prefix) || !suffix.match(rest).hasMatch() || word.match(rest).hasMatch())
            continue;
        const QString path = folder.filePath(name);
        TableFile leftover;
        struct stat entry {};
        if (::lstat(QFile::encodeName(path).constData(), &entry) != 0 || !S_ISREG(entry.st_mode)
            || entry.st_size > HighscoreStore::kLargestFile || QFileInfo(path).lastModified() > old
            || !readRegularFile(path, leftover))
            continue;
        if (leftover.bytes.isEmpty() || leftover.bytes.startsWith("Tarnwick high scores "))
            QFile::remove(path);
    }
#endif
}

void apply(QList<HighscoreRow>& rows, const HighscoreEdit& edit)
{
    // Each removed row takes one copy away: the same row saved again by another game stays.
    QHash<HighscoreRow, int> gone;
    for (const HighscoreRow& row : edit.removed)
        ++gone[row];
    rows.removeIf([&gone](const HighscoreRow& row) {
        const auto at = gone.find(row);
        if (at == gone.end() || *at == 0)
            return false;
        --*at;
        return true;
    });
    // The file's rows are in order already, and so are most edits' rows: each
    // part is sorted only when it is not, and the two merged as a whole sort would.
    const qsizetype kept = rows.size();
    rows.append(edit.added);
    const auto middle = rows.begin() + kept;
    for (const auto& [first, last] : {std::pair{rows.begin(), middle}, std::pair{middle, rows.end()}}) {
        if (!std::is_sorted(first, last, HighscoreBefore))
            std::stable_sort(first, last, HighscoreBefore);
    }
    std::inplace_merge(rows.begin(), middle, rows.end(), HighscoreBefore);
}

void append(HighscoreEdit& to, const HighscoreEdit& edit)
{
    // A row cleared while it still waits to be saved is not saved at all.
    for (const HighscoreRow& row : edit.removed) {
        if (!to.added.removeOne(row))
            to.removed.append(row);
    }
    to.added.append(edit.added);
}

// The rows of @p some that @p all lacks, each copy counted.
QList<HighscoreRow> missingFrom(const QList<HighscoreRow>& all, const QList<HighscoreRow>& some)
{
    QHash<HighscoreRow, int> present;
    for (const HighscoreRow& row : all)
        ++present[row];
    QList<HighscoreRow> missing;
    for (const HighscoreRow& row : some) {
        int& count = present[row];
        if (count > 0)
            --count;
        else
            missing.append(row);
    }
    return missing;
}

QByteArray fingerprint(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

/// One edit waiting in the journal for the table it was made to. Its rows are
/// kept as the journal holds them and read only when needed: a journal is
/// read and written whole at each change, most of it other tables' entries.
struct JournalEntry {
    QString id;
    QString table;  // resolved, as a save locks it
    QByteArray added;    // rows in the table's own format, in Base64
    QByteArray removed;
    // Set while a save writes the table: the table's fingerprints before and
    // after. A save killed between writing the table and clearing the entry
    // leaves the table at "after", and the entry is not applied twice.
    QByteArray before;
    QByteArray after;

    static JournalEntry For(QString id, QString table, const HighscoreEdit& edit)
    {
        return {std::move(id), std::move(table), HighscoreFormat::Encode(edit.added).toBase64(),
                HighscoreFormat::Encode(edit.removed).toBase64(), {}, {}};
    }

    /// Empty when its rows cannot be read; such an entry is kept, never applied.
    [[nodiscard]] std::optional<HighscoreEdit> edit() const
    {
        HighscoreFormat::Decoded a = HighscoreFormat::Decode(QByteArray::fromBase64(added));
        HighscoreFormat::Decoded r = HighscoreFormat::Decode(QByteArray::fromBase64(removed));
        if (!a.error.isEmpty() || !r.error.isEmpty())
            return std::nullopt;
        return HighscoreEdit{std::move(a.rows), std::move(r.rows)};
    }
};

QString rowCount(qsizetype rows)
{
    return rows == 1 ? QStringLiteral("1 high-score row") : QStringLiteral("%1 high-score rows").arg(rows);
}

// Whether the copy of the game that wrote @p entry still runs: it then waits
// for the table itself, and its rows are no news to tell.
bool writerRuns(const JournalEntry& entry)
{
    bool ok = false;
    const qint64 pid = entry.id.section(u'-', 0, 0).toLongLong(&ok);
#ifdef Q_OS_UNIX
    return ok && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    return ok && pid == QCoreApplication::applicationPid();
#endif
}

// The journal's encoding (text):
//     Tarnwick pending rows 1
//     <id> TAB <table, percent-encoded> TAB waiting|applying:<before>:<after> TAB <added> TAB <removed> LF
//     end <number of entries> LF
// where <added> and <removed> are rows in the table's own format, in Base64.
constexpr char kJournalHeader[] = "Tarnwick pending rows 1";

QByteArray encodeJournal(const QList<JournalEntry>& entries)
{
    QByteArray out = QByteArray(kJournalHeader) + '\n';
    for (const JournalEntry& entry : entries) {
        out += entry.id.toUtf8() + '\t' + QUrl::toPercentEncoding(entry.table, "/") + '\t'
            + (entry.after.isEmpty() ? QByteArray("waiting") : "applying:" + entry.before + ':' + entry.after) + '\t'
            + entry.added + '\t' + entry.removed + '\n';
    }
    out += "end " + QByteArray::number(entries.size()) + '\n';
    return out;
}

bool decodeJournal(const QByteArray& bytes, QList<JournalEntry>& entries)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.value(0) != kJournalHeader)
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith("end "))
            return line.mid(4) == QByteArray::number(entries.size()) && i == lines.size() - 2 && lines.last().isEmpty();
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 5)
            return false;
        JournalEntry entry;
        entry.id = QString::fromUtf8(fields[0]);
        entry.table = QUrl::fromPercentEncoding(fields[1]);
        if (fields[2].startsWith("applying:")) {
            const QList<QByteArray> marks = fields[2].split(':');
            if (marks.size() != 3)
                return false;
            entry.before = marks[1];
            entry.after = marks[2];
        } else if (fields[2] != "waiting") {
            return false;
        }
        entry.added = fields[3];
        entry.removed = fields[4];
        entries.append(std::move(entry));
    }
    return false;
}

// The per-user journal of pending rows. It is only ever replaced whole, so it
// is read without its lock; it is changed under its lock, which is held for
// milliseconds and never while waiting for a table's lock.
class Journal {
public:
    Journal(QString path, int waitMs)
        : path_(std::move(path))
        , waitMs_(waitMs)
    {
    }

    [[nodiscard]] QList<JournalEntry> entries() const
    {
        TableFile file;
        QList<JournalEntry> entries;
        if (readRegularFile(path_, file))
            decodeJournal(file.bytes, entries);
        return entries;
    }

    /// Lets @p change edit the entries, then writes them back, all under the
    /// journal's lock. @p change returns whether it changed anything.
    bool update(const std::function<bool(QList<JournalEntry>&)>& change, QString& why)
    {
        if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
            why = QStringLiteral("its folder could not be created");
            return false;
        }
        QLockFile lock(path_ + QStringLiteral(".lock"));
        if (takeLock(lock, waitMs_, why) != Locking::Taken)
            return false;
        TableFile file;
        QList<JournalEntry> entries;
        if (readRegularFile(path_, file) && !decodeJournal(file.bytes, entries)) {
            // Never written over: what it holds may be rows.
            QString aside;
            entries.clear();
            if (!setAside(path_, aside)) {
                why = QStringLiteral("it cannot be read, nor set aside");
                return false;
            }
        } else if (file.exists && !file.problem.isEmpty()) {
            why = file.problem;
            return false;
        }
        if (!change(entries))
            return true;
        if (entries.isEmpty()) {
            if (QFile::remove(path_) || !QFileInfo::exists(path_))
                return true;
        }
        return writeWhole(path_, encodeJournal(entries), why);
    }

private:
    QString path_;
    int waitMs_;
};

// The per-user copy notes the one table it stands in for, so its rows can go
// back there; a copy that more than one table wrote to notes none.
QString standInNoteOf(const QString& perUser)
{
    return perUser + QStringLiteral(".for");
}

QString standsInFor(const QString& perUser)
{
    TableFile note;
    if (!readRegularFile(standInNoteOf(perUser), note))
        return {};
    return QString::fromUtf8(note.bytes).section(u'\n', 0, 0);
}

}  // namespace

bool HighscoreBefore(const HighscoreRow& a, const HighscoreRow& b)
{
    return QString::localeAwareCompare(a.score, b.score) < 0;
}

HighscoreStore::HighscoreStore(QString path, QString fallbackPath, int lockWaitMs, QString journalPath)
    : path_(std::move(path))
    , fallbackPath_(std::move(fallbackPath))
    , lockWaitMs_(lockWaitMs)
    , journalPath_(std::move(journalPath))
{
    if (journalPath_.isEmpty()) {
        journalPath_ = fallbackPath_.isEmpty()
            ? PerUserJournal()
            : QFileInfo(fallbackPath_).dir().filePath(QStringLiteral("tarnwick.pending"));
    }
    if (path_.isEmpty())
        path_ = std::exchange(fallbackPath_, QString());
}

HighscoreStore::~HighscoreStore()
{
    if (!journalled_.isEmpty() && !toldWhereRowsWait_)
        tellWhereRowsWait();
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
    // Qt gives no path when the executable's folder name is not valid in the
    // locale's encoding; a ".high" in whatever folder the game started from
    // would be another table each time.
    const QString executable = QCoreApplication::applicationFilePath();
    return executable.isEmpty() ? QString() : HighscorePathFor(executable);
}

QString HighscoreStore::PerUserFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tarnwick.high"));
}

QString HighscoreStore::PerUserJournal()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tarnwick.pending"));
}

QString HighscoreStore::tableKey() const
{
    return resolveTable(path_);
}

// Whether the table beside the game is this player's: its folder can be
// written, and the table is not another player's that this one may not open.
bool HighscoreStore::tableUsable() const
{
    const QString table = tableKey();
    return canBeWritten(QFileInfo(table).absolutePath()) && !isDenied(table);
}

QString HighscoreStore::activePath() const
{
    return fallbackPath_.isEmpty() || tableUsable() ? path_ : fallbackPath_;
}

HighscoreStore::Loaded HighscoreStore::load()
{
    const QString key = tableKey();
    // Until the per-user copy exists, the table beside the game is what it starts from.
    QString path = activePath();
    if (path != path_ && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        path = path_;
    const auto waitingEntries = [this, &key] {
        QList<JournalEntry> entries = Journal(journalPath_, lockWaitMs_).entries();
        entries.removeIf([&key](const JournalEntry& entry) { return entry.table != key; });
        return entries;
    };
    QList<JournalEntry> waiting = waitingEntries();
    const QString perUser = fallbackPath_.isEmpty() ? QString() : resolveTable(fallbackPath_);
    const bool standInWaits = path == path_ && !perUser.isEmpty() && QFileInfo::exists(perUser)
        && standsInFor(perUser) == key;
    QString notice;
    if (!waiting.isEmpty() || standInWaits) {
        // Put in now when the lock is free; a held lock only leaves them waiting.
        QString why;
        if (saveTo(activePath(), 0, why, notice) == Outcome::Saved)
            waiting = waitingEntries();
    }

    TableFile table = readTable(path);
    const qsizetype rowsRead = table.rows.size();
    Loaded loaded;
    loaded.rows = std::move(table.rows);
    for (const JournalEntry& entry : std::as_const(waiting)) {
        if (const std::optional<HighscoreEdit> edit = entry.edit())
            apply(loaded.rows, *edit);
    }
    apply(loaded.rows, pending_);
    if (table.problem.isEmpty()) {
        loaded.problem = notice;
        return loaded;
    }
    loaded.problem = QStringLiteral("The high-score file %1 could not be read: %2.\n\n")
                         .arg(nativePath(path), table.problem);
    if (!table.denied)
        loaded.problem += QStringLiteral("%1 of its rows could be read. ").arg(rowsRead);
    if (!table.denied && isWritableFolder(QFileInfo(path).absolutePath())) {
        reported_.insert(path);
        loaded.problem += QStringLiteral("When the table is saved, the file will be kept beside it, "
                                         "with .bad added to its name.");
    } else if (!fallbackPath_.isEmpty() && path != fallbackPath_) {
        loaded.problem += QStringLiteral("It is left as it is; new games are saved to %1.")
                              .arg(nativePath(fallbackPath_));
    } else {
        loaded.problem += QStringLiteral("It is left as it is, and new games cannot be saved to it.");
    }
    if (!notice.isEmpty())
        loaded.problem = notice + QStringLiteral("\n\n") + loaded.problem;
    return loaded;
}

bool HighscoreStore::keep(const HighscoreEdit& edit)
{
    append(pending_, edit);
    QString why;
    return pending_.isEmpty() || journalPending(why);
}

bool HighscoreStore::journalPending(QString& why)
{
    const JournalEntry entry = JournalEntry::For(
        QString::number(QCoreApplication::applicationPid()) + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces),
        tableKey(), pending_);
    Journal journal(journalPath_, lockWaitMs_);
    if (!journal.update([&entry](QList<JournalEntry>& entries) { return entries.append(entry), true; }, why))
        return false;
    journalled_.append(entry.id);
    journalledEdits_.insert(entry.id, std::exchange(pending_, {}));
    return true;
}

QString HighscoreStore::save(const HighscoreEdit& edit, bool closing)
{
    append(pending_, edit);
    if (pending_.isEmpty() && journalled_.isEmpty())
        return {};  // nothing changed: nothing is written and no lock taken
    // Rows already safe in the journal are tried again without making the player wait.
    const int lockWaitMs = pending_.isEmpty() ? 0 : lockWaitMs_;
    QString journalWhy;
    if (!pending_.isEmpty())
        journalPending(journalWhy);
    // The table beside the game first, so a message names it when neither can be written.
    const QString target = path_;
    QString why;
    QString notice;
    Outcome outcome = saveTo(target, lockWaitMs, why, notice);
    QString message;
    if (outcome == Outcome::Lasting || outcome == Outcome::Passing) {
        message = QStringLiteral("The high-score table could not be written to %1: %2.").arg(nativePath(target), why);
        // Only a table that cannot be written at all moves to the per-user copy.
        if (outcome == Outcome::Lasting && !fallbackPath_.isEmpty() && target != fallbackPath_) {
            QString fallbackWhy;
            outcome = saveTo(fallbackPath_, lockWaitMs, fallbackWhy, notice);
            if (outcome == Outcome::Saved)
                message.clear();
            else
                message += QStringLiteral("\nNor to %1: %2.").arg(nativePath(fallbackPath_), fallbackWhy);
        }
    }
    if (outcome == Outcome::Busy) {
        message = QStringLiteral("The high-score table %1 is locked by another Tarnwick and could not be saved "
                                 "now: %2.")
                      .arg(nativePath(target), why);
    }
    if (outcome != Outcome::Saved) {
        if (outcome != Outcome::Busy)
            message += QStringLiteral("\n\nThe table as it was is kept.");
        if (pending_.isEmpty()) {
            message += closing ? QStringLiteral("\n\nThe new rows are kept in %1 and go into the table when "
                                                "Tarnwick next opens it.")
                                     .arg(nativePath(journalPath_))
                               : QStringLiteral("\n\nThe new rows are kept in %1 and will be saved with the "
                                                "next game.")
                                     .arg(nativePath(journalPath_));
        } else {
            message += QStringLiteral("\n\nThe new rows could not be kept in %1 either: %2.")
                           .arg(nativePath(journalPath_), journalWhy);
            if (!closing)
                message += QStringLiteral(" They will be saved with the next game.");
        }
        if (closing)
            tellWhereRowsWait();
    }
    if (!notice.isEmpty())
        message = message.isEmpty() ? notice : notice + QStringLiteral("\n\n") + message;
    return message;
}

void HighscoreStore::tellWhereRowsWait()
{
    if (journalled_.isEmpty())
        return;
    const QList<JournalEntry> entries = Journal(journalPath_, 0).entries();
    const bool waiting = std::any_of(entries.begin(), entries.end(),
                                     [this](const JournalEntry& entry) { return journalled_.contains(entry.id); });
    if (!waiting)
        return;
    toldWhereRowsWait_ = true;
    std::fprintf(stderr, "Tarnwick: new high-score rows for %s wait in %s; they go into the table when Tarnwick next opens it.\n",
                 qPrintable(nativePath(path_)), qPrintable(nativePath(journalPath_)));
    std::fflush(stderr);
}

HighscoreStore::Outcome HighscoreStore::saveTo(const QString& path, int lockWaitMs, QString& why, QString& notice)
{
    const QString key = tableKey();
    const bool standIn = path != path_;
    const QString table = resolveTable(path);
    const QString folder = QFileInfo(table).absolutePath();
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("its folder could not be created");
        return Outcome::Lasting;
    }
    // Asked first: a lock an ended copy left in a folder this player cannot
    // write can never be cleared, and would pass for another copy's for ever.
    if (!isWritableFolder(folder)) {
        why = QStringLiteral("its folder cannot be written");
        return Outcome::Lasting;
    }
    QLockFile lock(table + QStringLiteral(".lock"));
    switch (takeLock(lock, lockWaitMs, why)) {
    case Locking::Taken: break;
    case Locking::Busy: return Outcome::Busy;
    case Locking::Denied: return Outcome::Lasting;
    case Locking::NotALock:
    case Locking::Failed: return Outcome::Passing;
    }
    // Each name of a table shared by hard links has its own lock beside it: the file itself is held too.
    const bool sharedByLinks = linkCount(table) > 1;
    LinkedTableLock linked;
    if (sharedByLinks && !linked.take(table, lockWaitMs)) {
        why = QStringLiteral("another Tarnwick is saving it under another of its names");
        return Outcome::Busy;
    }
    finishInterruptedRewrite(table);
    removeLeftoverTemporaries(table);

    // Read again under the lock: another copy may have saved since this one loaded.
    TableFile current = readTable(table);
    if (current.denied) {
        why = QStringLiteral("it could not be read: %1").arg(current.problem);
        return Outcome::Lasting;
    }
    const bool creatingStandIn = standIn && !current.exists;
    if (creatingStandIn) {
        // The first save to the per-user copy starts from the table beside the game.
        current = readTable(key);
        current.exists = false;
        current.bytes.clear();
    }
    const bool settingAside = current.exists && !current.problem.isEmpty();
    if (settingAside) {
        QString aside;
        if (!setAside(table, aside)) {
            why = QStringLiteral("the unreadable file there could not be set aside");
            return Outcome::Passing;
        }
        if (!reported_.contains(path)) {
            notice = QStringLiteral("The high-score file %1 could not be read: %2. It is kept as %3.")
                         .arg(nativePath(path), current.problem, nativePath(aside));
        }
        reported_.remove(path);
        current.exists = false;
        current.bytes.clear();
    }
    const QList<HighscoreRow> rows = std::move(current.rows);

    // Rows the per-user copy took for this table while its folder could not be written go back.
    const QString perUser = fallbackPath_.isEmpty() ? QString() : resolveTable(fallbackPath_);
    QLockFile standInLock(perUser + QStringLiteral(".lock"));
    QList<HighscoreRow> movedBack;
    bool takingBack = false;
    if (!standIn && !perUser.isEmpty() && perUser != table && QFileInfo::exists(perUser) && standsInFor(perUser) == key) {
        QString ignored;
        if (takeLock(standInLock, lockWaitMs, ignored) == Locking::Taken) {
            const TableFile kept = readTable(perUser);
            takingBack = kept.problem.isEmpty();
            if (takingBack)
                movedBack = missingFrom(rows, kept.rows);
        }
    }

    Journal journal(journalPath_, lockWaitMs);
    QStringList applied;
    QSet<QString> listed;
    int earlierRows = 0;
    QByteArray bytes;
    const QByteArray before = fingerprint(current.bytes);
    const auto compose = [&](QList<JournalEntry>& entries) {
        QList<HighscoreRow> result = rows;
        apply(result, {movedBack, {}});
        QStringList settled;
        applied.clear();
        earlierRows = 0;
        for (const JournalEntry& entry : std::as_const(entries)) {
            listed.insert(entry.id);
            if (entry.table != key)
                continue;
            // This store's own edits are at hand; only others' are read.
            const std::optional<HighscoreEdit> edit =
                journalledEdits_.contains(entry.id) ? journalledEdits_.value(entry.id) : entry.edit();
            if (!edit)
                continue;
            // A save killed after writing the table and before clearing the entry had put it in.
            if (!entry.after.isEmpty() && entry.before != before
                && (entry.after == before || missingFrom(rows, edit->added).isEmpty())) {
                settled.append(entry.id);
                continue;
            }
            apply(result, *edit);
            applied.append(entry.id);
            if (!journalled_.contains(entry.id) && !writerRuns(entry))
                earlierRows += int(edit->added.size());
        }
        apply(result, pending_);
        bytes = HighscoreFormat::Encode(result);
        const QByteArray after = fingerprint(bytes);
        entries.removeIf([&settled](const JournalEntry& entry) { return settled.contains(entry.id); });
        for (JournalEntry& entry : entries) {
            if (applied.contains(entry.id)) {
                entry.before = before;
                entry.after = after;
            }
        }
        return !applied.isEmpty() || !settled.isEmpty();
    };
    QString journalWhy;
    const bool journalUsed = journal.update(compose, journalWhy);
    if (!journalUsed) {
        // Its entries wait for a save that can clear them; only what is in memory goes in now.
        QList<JournalEntry> none;
        compose(none);
    }

    const bool changed = current.exists ? bytes != current.bytes
                                        : !applied.isEmpty() || !pending_.isEmpty() || takingBack || creatingStandIn
                                              || settingAside;
    if (changed) {
        const bool written = sharedByLinks && current.exists ? rewriteInPlace(table, bytes, current.bytes, why)
                                                             : writeWhole(table, bytes, why);
        if (!written)
            return Outcome::Passing;
    }
    pending_ = {};
    if (journalUsed) {
        QString ignored;
        if (!applied.isEmpty()) {
            journal.update([&applied](QList<JournalEntry>& entries) {
                return entries.removeIf([&applied](const JournalEntry& entry) { return applied.contains(entry.id); }) > 0;
            }, ignored);
        }
        // Entries another copy put in are gone from the journal too.
        journalled_.removeIf([&](const QString& id) { return applied.contains(id) || !listed.contains(id); });
        journalledEdits_.removeIf([this](const auto& at) { return !journalled_.contains(at.key()); });
    }

    if (creatingStandIn && !path_.isEmpty()) {
        QString ignored;
        writeWhole(standInNoteOf(table), key.toUtf8() + '\n', ignored);
    } else if (standIn && standsInFor(table) != key) {
        QFile::remove(standInNoteOf(table));  // it holds the rows of more than one table now
    }
    if (takingBack) {
        QFile::remove(standInNoteOf(perUser));
        QFile::remove(perUser);
        if (!movedBack.isEmpty()) {
            notice += (notice.isEmpty() ? QString() : QStringLiteral("\n\n"))
                + QStringLiteral("%1 that %2 kept while %3 could not be written %4 back in %3.")
                      .arg(rowCount(movedBack.size()), nativePath(fallbackPath_), nativePath(path_),
                           movedBack.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
        }
    }
    if (earlierRows > 0) {
        notice += (notice.isEmpty() ? QString() : QStringLiteral("\n\n"))
            + QStringLiteral("%1 that waited in %2 %3 now in %4.")
                  .arg(rowCount(earlierRows), nativePath(journalPath_),
                       earlierRows == 1 ? QStringLiteral("is") : QStringLiteral("are"), nativePath(path));
    }
    return Outcome::Saved;
}
