#include "highscorestore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>


#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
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
    // One byte past the bound tells a file that grew past it while being read.
    table.bytes = file.read(HighscoreStore::kLargestFile + 1);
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

// A copy killed between making its lock file and writing its id there leaves
// a lock Qt cannot read, and takes for a live one until it is stale by age.
// Nobody takes seconds to write those few bytes: such a lock is left over.
// Qt still refuses to remove a lock that a live copy holds.
bool removeUnreadableLock(QLockFile& lock, int olderThanMs)
{
    if (lock.getLockInfo(nullptr, nullptr, nullptr))
        return false;
    const QFileInfo file(lock.fileName());
    return file.exists() && file.lastModified().msecsTo(QDateTime::currentDateTime()) > olderThanMs
        && lock.removeStaleLockFile();
}

// Moves an unreadable file (or whatever else stands there) out of the way.
bool setAside(const QString& path, QString& aside)
{
    aside = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".bad.%1").arg(n);
    return QFile::rename(path, aside);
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
        const int error = errno;
        why = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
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

}  // namespace

bool HighscoreBefore(const HighscoreRow& a, const HighscoreRow& b)
{
    return QString::localeAwareCompare(a.score, b.score) < 0;
}

HighscoreStore::HighscoreStore(QString path, QString fallbackPath, int lockWaitMs)
    : path_(std::move(path))
    , fallbackPath_(std::move(fallbackPath))
    , lockWaitMs_(lockWaitMs)
{
    if (path_.isEmpty())
        path_ = std::exchange(fallbackPath_, QString());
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

QString HighscoreStore::activePath() const
{
    if (fallbackPath_.isEmpty())
        return path_;
    const QFileInfo fallback(fallbackPath_);
    return fallback.exists() || fallback.isSymLink() ? fallbackPath_ : path_;
}

HighscoreStore::Loaded HighscoreStore::load()
{
    const QString path = activePath();
    TableFile table = readTable(path);
    Loaded loaded;
    loaded.rows = std::move(table.rows);
    if (table.problem.isEmpty())
        return loaded;
    loaded.problem = QStringLiteral("The high-score file %1 could not be read: %2.\n\n")
                         .arg(QDir::toNativeSeparators(path), table.problem);
    if (!table.denied)
        loaded.problem += QStringLiteral("%1 of its rows could be read. ").arg(loaded.rows.size());
    if (!table.denied && isWritableFolder(QFileInfo(path).absolutePath())) {
        reported_.insert(path);
        loaded.problem += QStringLiteral("When the table is saved, the file will be kept beside it, "
                                         "with .bad added to its name.");
    } else if (!fallbackPath_.isEmpty() && path != fallbackPath_) {
        loaded.problem += QStringLiteral("It is left as it is; new games are saved to %1.")
                              .arg(QDir::toNativeSeparators(fallbackPath_));
    } else {
        loaded.problem += QStringLiteral("It is left as it is, and new games cannot be saved to it.");
    }
    return loaded;
}

QString HighscoreStore::save(const HighscoreEdit& edit, bool closing)
{
    append(pending_, edit);
    const QString target = activePath();
    QString why;
    QString notice;
    Outcome outcome = saveTo(target, QString(), why, notice);
    QString message;
    if (outcome == Outcome::Failed) {
        message = QStringLiteral("The high-score table could not be written to %1: %2.")
                      .arg(QDir::toNativeSeparators(target), why);
        if (!fallbackPath_.isEmpty() && target != fallbackPath_) {
            QString fallbackWhy;
            outcome = saveTo(fallbackPath_, target, fallbackWhy, notice);
            if (outcome == Outcome::Failed) {
                message += QStringLiteral("\nNor to %1: %2.").arg(QDir::toNativeSeparators(fallbackPath_), fallbackWhy);
            } else {
                message.clear();
                why = fallbackWhy;
            }
        }
    }
    if (outcome == Outcome::Busy) {
        message = QStringLiteral("The high-score table %1 is locked by another Tarnwick and could not be saved "
                                 "now: %2.")
                      .arg(QDir::toNativeSeparators(target), why);
        if (!closing)
            message += QStringLiteral("\n\nThe new rows are kept and will be saved with the next game.");
    }
    if (outcome == Outcome::Saved)
        pending_ = {};
    else if (outcome == Outcome::Failed)
        message += closing ? QStringLiteral("\n\nThe table as it was is kept.")
                           : QStringLiteral("\n\nThe table as it was is kept; the new rows will be saved "
                                            "with the next game.");
    if (!notice.isEmpty())
        message = message.isEmpty() ? notice : notice + QStringLiteral("\n\n") + message;
    return message;
}

HighscoreStore::Outcome HighscoreStore::saveTo(const QString& path, const QString& seedPath, QString& why,
                                               QString& notice)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("its folder could not be created");
        return Outcome::Failed;
    }
    // Asked first: a lock an ended copy left in a folder this player cannot
    // write can never be cleared, and would pass for another copy's for ever.
    if (!isWritableFolder(folder)) {
        why = QStringLiteral("its folder cannot be written");
        return Outcome::Failed;
    }
    QLockFile lock(path + QStringLiteral(".lock"));
    // A save takes milliseconds; a lock this old was left by a copy that hung.
    lock.setStaleLockTime(60 * 1000);
    bool locked = lock.tryLock(lockWaitMs_);
    if (!locked && lock.error() == QLockFile::LockFailedError && removeUnreadableLock(lock, lockWaitMs_))
        locked = lock.tryLock(lockWaitMs_);
    if (!locked) {
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            why = QStringLiteral("its lock %1 stayed taken").arg(QDir::toNativeSeparators(lock.fileName()));
            return Outcome::Busy;
        case QLockFile::PermissionError:
            why = QStringLiteral("its folder cannot be written");
            return Outcome::Failed;
        default:
            why = QStringLiteral("its lock file could not be written; the disk may be full");
            return Outcome::Failed;
        }
    }

    // Read again under the lock: another copy may have saved since this one loaded.
    TableFile table = readTable(path);
    if (table.denied) {
        why = QStringLiteral("it could not be read: %1").arg(table.problem);
        return Outcome::Failed;
    }
    if (!table.exists && !seedPath.isEmpty()) {
        // The first save to the per-user copy starts from the table beside the game.
        table = readTable(seedPath);
        table.exists = false;
        table.bytes.clear();
    }
    if (table.exists && !table.problem.isEmpty()) {
        QString aside;
        if (!setAside(path, aside)) {
            why = QStringLiteral("the unreadable file there could not be set aside");
            return Outcome::Failed;
        }
        if (!reported_.contains(path)) {
            notice = QStringLiteral("The high-score file %1 could not be read: %2. It is kept as %3.")
                         .arg(QDir::toNativeSeparators(path), table.problem, QDir::toNativeSeparators(aside));
        }
        reported_.remove(path);
        table.exists = false;
    }

    QList<HighscoreRow> rows = std::move(table.rows);
    apply(rows, pending_);
    const QByteArray bytes = HighscoreFormat::Encode(rows);
    if (table.exists && bytes == table.bytes)
        return Outcome::Saved;  // nothing changed; a full disk then costs nothing
    return writeWhole(path, bytes, why) ? Outcome::Saved : Outcome::Failed;
}
