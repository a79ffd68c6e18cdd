#pragma once

#include "highscorefile.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QLockFile;

// The store's own parts; nothing outside highscore/ uses them.
namespace highscore {

// What stands at a high-score table's path, and its reading, locking and writing.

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

/// Reads the regular file at @p path into @p table, up to one byte past
/// @p largest; false when nothing is there or it cannot be read (@p table says why).
bool readRegularFile(const QString& path, TableFile& table, qint64 largest = 16 * 1024 * 1024);
/// A table's bytes as last read or written, their rows, and once told their fingerprint.
struct KnownTable {
    QByteArray bytes;
    QList<HighscoreRow> rows;
    QByteArray fingerprint;
    bool encoded = false;  // bytes are HighscoreFormat::Encode(rows)
};
/// The table at @p path with the rows that could be read. Bytes the same as
/// @p known's are not decoded again; a whole table read is remembered there.
TableFile readTable(const QString& path, KnownTable* known = nullptr);
/// Whether this player may write in the existing @p folder.
bool isWritableFolder(const QString& folder);
/// Whether @p folder, or the nearest folder above it that exists, can be written.
bool canBeWritten(const QString& folder);
/// Whether @p path is another player's table that this player may not open.
bool isDenied(const QString& path);
/// Whether @p start, a file's first bytes, is how a high-score table of any version begins.
bool looksLikeATable(const QByteArray& start);
/// The one path that every copy of the game locks and writes for @p path.
QString resolveTable(const QString& path);
/// @p path as the system writes it, for the player.
QString nativePath(const QString& path);

enum class Locking { Taken, Busy, NotALock, Denied, Failed };
/// Takes @p lock, waiting up to @p waitMs for another copy to let it go, in
/// short steps that keep the thread's event loop turning; a holder found
/// stopped, or a quit asked for (AbandonLockWaits), ends the wait at once.
/// Anything but Taken comes with @p why, for the player; Busy names the holder.
Locking takeLock(QLockFile& lock, int waitMs, QString& why);
/// Who holds @p lock, for the player: "another copy of Tarnwick (process 12)",
/// with ", which is stopped" when it is; empty when that cannot be told.
QString lockHolder(QLockFile& lock, bool* stopped = nullptr);
/// Ends every lock wait at once, and the ones to come; safe in a signal handler.
void AbandonLockWaits();
/// Renames what stands at @p path to "<path>.bad" (".bad.2" ... when that is
/// taken), the name given in @p aside.
bool setAside(const QString& path, QString& aside);
/// Replaces the file at @p path with @p bytes whole, or keeps it as it was and says @p why.
bool writeWhole(const QString& path, const QByteArray& bytes, QString& why);
/// Writes @p bytes over @p table's own content, keeping every hard link to it,
/// with @p old kept whole beside it until done; a failure leaves the table as
/// @p old, or that copy for finishInterruptedRewrite().
bool rewriteInPlace(const QString& table, const QByteArray& bytes, const QByteArray& old, QString& why);
/// Puts @p table back as it was before a rewrite in place that did not finish.
void finishInterruptedRewrite(const QString& table);

// Holds a table shared by hard links by the file itself, since each of its
// names has a lock of its own beside it.
class LinkedTableLock {
public:
    LinkedTableLock() = default;
    LinkedTableLock(const LinkedTableLock&) = delete;
    LinkedTableLock& operator=(const LinkedTableLock&) = delete;
    ~LinkedTableLock();

    /// False when another copy held it all the time @p waitMs.
    bool take(const QString& table, int waitMs);

private:
    int fd_ = -1;
};

/// How many names the regular file at @p path has; 1 for anything else.
int linkCount(const QString& path);
/// Removes the temporary files that saves killed midway left beside @p table.
void removeLeftoverTemporaries(const QString& table);

}  // namespace highscore
