#include "tablefiles.h"

#include "highscorestore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace highscore {

namespace {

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

}  // namespace

static_assert(HighscoreStore::kLargestFile == 16 * 1024 * 1024, "readRegularFile's bound is the largest table");

bool readRegularFile(const QString& path, TableFile& table, qint64 largest)
{
    QFile file;
    if (!openRegularFile(path, file, table))
        return false;
    // One byte past the size (or the bound) tells a file that grew while being read;
    // no more is asked for, as Qt makes room for all of it first.
    table.bytes = file.read(std::min(file.size(), largest) + 1);
    if (file.error() != QFileDevice::NoError)
        table.problem = file.errorString();
    return table.problem.isEmpty();
}

TableFile readTable(const QString& path, KnownTable* known)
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
    // Compared whole, so a table changed by anyone in any way is read again.
    if (known && !known->bytes.isEmpty() && known->bytes == table.bytes) {
        table.rows = known->rows;
        return table;
    }
    HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(table.bytes);
    table.rows = std::move(decoded.rows);
    table.problem = decoded.error;
    if (known && table.problem.isEmpty())
        *known = {table.bytes, table.rows, {}, HighscoreFormat::IsEncoding(table.bytes, table.rows.size())};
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

bool looksLikeATable(const QByteArray& start)
{
    const QByteArray header = QByteArray(HighscoreFormat::kHeader).chopped(1);  // any version
    return start.startsWith(header) || start.startsWith("\xEF\xBB\xBF" + header);
}

// Every path to one table file gives the same answer, so every copy of the
// game locks the same lock: links are followed to the file they name and the
// folder is made canonical. A link to anything but a regular file is not
// followed: what stands at the path is set aside, never written through. Nor
// is a link to a file that is not a table: that file is left alone.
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
    if (at != absolute) {
        // A link to someone else's file is no way to a table: its rows wait for the link's own path.
        QFile target(at);
        if (target.open(QIODevice::ReadOnly) && !looksLikeATable(target.read(32)))
            return absolute;
    }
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

namespace {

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

}  // namespace

namespace {

std::atomic<bool> abandoned{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set inside signal handlers");

// A holder found stopped is told after this long: a save takes milliseconds.
constexpr int kStoppedAfterMs = 1000;
constexpr int kStepMs = 20;

// Whether process @p pid of this machine is stopped (SIGSTOP, a debugger): it may never go on.
bool isStopped([[maybe_unused]] qint64 pid)
{
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.read(4096);
    // The state follows the command's closing parenthesis; the command may hold any character.
    const qsizetype close = line.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < line.size() ? line[close + 2] : '?';
    return state == 'T' || state == 't';
#else
    return false;
#endif
}

// One step of a wait: the thread's events go on (timers, painting), but not
// the player's input nor other sockets, so nothing starts a save inside a save.
void waitAStep()
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QEventLoop loop;
        QTimer::singleShot(kStepMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    } else {
        QThread::msleep(kStepMs);
    }
}

}  // namespace

void AbandonLockWaits()
{
    abandoned = true;
}

QString lockHolder(QLockFile& lock, bool* stopped)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (stopped)
        *stopped = false;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return {};
    const bool here = host.isEmpty() || host == QSysInfo::machineHostName();
    const bool ours = application.compare(QCoreApplication::applicationName(), Qt::CaseInsensitive) == 0
        || application.startsWith(QStringLiteral("tarnwick"), Qt::CaseInsensitive);
    QString who = ours ? QStringLiteral("another copy of Tarnwick") : QStringLiteral("another program");
    if (!ours && !application.isEmpty())
        who += QStringLiteral(", %1,").arg(application);
    who += here ? QStringLiteral(" (process %1)").arg(pid) : QStringLiteral(" (process %1 on %2)").arg(pid).arg(host);
    if (here && isStopped(pid)) {
        who += QStringLiteral(", which is stopped");
        if (stopped)
            *stopped = true;
    }
    return who;
}

Locking takeLock(QLockFile& lock, int waitMs, QString& why)
{
    const auto notALock = [&lock, &why] {
        const QString what = whatIsNotALock(lock.fileName());
        if (!what.isEmpty()) {
            why = QStringLiteral("at the path of its lock, %1, there is %2, not a lock file, so no other copy of "
                                 "Tarnwick holds it; remove that to let the table be saved")
                      .arg(nativePath(lock.fileName()), what);
        }
        return !what.isEmpty();
    };
    if (notALock())
        return Locking::NotALock;
    // A save takes milliseconds; a lock this old was left by a copy that hung.
    lock.setStaleLockTime(60 * 1000);
    clearUnwrittenLock(lock);
    // Short steps, never one long block: the window keeps answering while it waits.
    QElapsedTimer waited;
    waited.start();
    qint64 nextLook = kStoppedAfterMs;
    bool stopped = false;
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || waited.elapsed() >= waitMs || abandoned)
            break;
        if (waited.elapsed() >= nextLook) {
            nextLook += kStoppedAfterMs;
            lockHolder(lock, &stopped);
            if (stopped)
                break;
        }
        waitAStep();
    }
    if (lock.isLocked())
        return Locking::Taken;
    switch (lock.error()) {
    case QLockFile::LockFailedError: {
        if (notALock())
            return Locking::NotALock;
        const QString holder = lockHolder(lock);
        why = QStringLiteral("its lock %1 is held by %2")
                  .arg(nativePath(lock.fileName()), holder.isEmpty() ? QStringLiteral("another copy of Tarnwick") : holder);
        return Locking::Busy;
    }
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

namespace {

QString systemErrorNow(const QString& otherwise)
{
    const int error = errno;
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : otherwise;
}

}  // namespace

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

namespace {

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

}  // namespace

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

LinkedTableLock::~LinkedTableLock()
{
#ifdef Q_OS_UNIX
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

bool LinkedTableLock::take([[maybe_unused]] const QString& table, [[maybe_unused]] int waitMs)
{
#ifdef Q_OS_UNIX
    fd_ = ::open(QFile::encodeName(table).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0)
        return true;  // nothing to hold: the save finds out what is there
    QDeadlineTimer deadline(waitMs);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true;  // a file system without flock: the lock beside is all there is
        if (deadline.hasExpired() || abandoned)
            return false;
        waitAStep();
    }
#endif
    return true;
}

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

}  // namespace highscore
