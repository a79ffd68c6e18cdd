#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace history {

/// Whether SQLite may replay a log found beside a database, judged from the
/// file formats alone before any connection opens it: SQLite replays any log
/// whose own checksums hold, whichever database wrote it.
struct LogVerdict {
    bool ours = true;
    QString why;  ///< when not ours: what gives it away, for the player
};

/// The page size the database header @p header (its first 100 bytes) gives;
/// 0 when it is no database's header.
[[nodiscard]] int PageSizeOf(const QByteArray& header);

/// A write-ahead log ("-wal") is ours when its header holds, its pages are the
/// database's size, and the first page its committed frames would make (if
/// any) carries @p applicationId. With no database (@p header empty: no file,
/// or an empty one) SQLite deletes the log instead of replaying it, so one
/// with committed frames is never let go to it, ours or not.
[[nodiscard]] LogVerdict JudgeWal(QIODevice& wal, const QByteArray& header, quint32 applicationId);

/// A rollback journal ("-journal") that SQLite would roll back (a hot one) is
/// ours when its header holds, its pages are the database's size, and the
/// original first page it keeps carries @p applicationId. One without that
/// page cannot be told ours: rolled back, it still cuts the file to the size
/// it names. One SQLite would not roll back (empty, or zeroed) is let be; with
/// no database, as for the log, none is ours to let go.
[[nodiscard]] LogVerdict JudgeJournal(QIODevice& journal, const QByteArray& header, quint32 applicationId);

}  // namespace history
