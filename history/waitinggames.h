#pragma once

#include "gamerecord.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace history {

/// Games the history has not taken yet, in a file of their own beside it
/// ("<history>.waiting"), so a quit, a signal or a crash loses none.
///
/// Each game is a line of its own, appended whole and synced under a lock held
/// for milliseconds: the day's attempt when it starts, every game when it ends.
/// A game is known by its uid, made when it starts, so a line that stays after
/// the history took it goes in once. Lines are read one by one: a damaged or
/// cut line costs only itself, and is kept aside in "<file>.bad" (".bad.2" ...)
/// when the file is next rewritten. Anything at its path or its lock's path
/// that is not a regular file is never opened nor replaced.
class WaitingGames {
public:
    explicit WaitingGames(QString path);

    [[nodiscard]] const QString& path() const { return path_; }

    /// Adds finished @p game (its uid made here when it has none). False, with @p why, when it could not be written.
    bool Add(GameRecord& game, QString& why);
    /// Notes that @p game, the day's attempt, has started: from here on a kill still counts it,
    /// as a game left with nothing found. Its uid is made here when it has none.
    bool Begin(GameRecord& game, QString& why);

    /// One line of the file as indexed: its game is read only when asked for.
    struct Entry {
        QString uid;
        bool finished = false;
        qint64 pid = 0;
        QDate day;
        QString language;
        qsizetype from = 0;  // the whole line within the file's bytes
        qsizetype to = 0;
        qsizetype json = 0;  // where its game begins
    };
    /// The file as read once: its bytes, shared, and the lines that may wait, oldest first: every
    /// finished game once, and each day's attempt that left no finished line (Left() tells whether
    /// its copy no longer runs). Read again only when the file changed.
    struct Snapshot {
        QByteArray bytes;
        std::vector<Entry> entries;
        QString problem;  // why the file could not be read; empty when it could
        /// Whether @p entry waits now: finished, or an attempt whose copy no longer runs.
        [[nodiscard]] static bool Waits(const Entry& entry);
        /// The game of @p entry; empty when its line is damaged.
        [[nodiscard]] std::optional<GameRecord> Game(const Entry& entry) const;
    };
    [[nodiscard]] std::shared_ptr<const Snapshot> Waiting() const;

    /// Every game waiting, read whole, oldest first; @p why says when the file could not be read.
    [[nodiscard]] std::vector<GameRecord> Games(QString* why = nullptr) const;
    /// How many wait; 0 when none can be read.
    [[nodiscard]] int Count() const;
    /// Whether any copy started or finished a game here on the grid of @p day in @p language.
    [[nodiscard]] bool DayTried(const QDate& day, const QString& language) const;
    /// Removes the games of @p uids, and keeps aside the lines that could not be read and the games
    /// of @p unreadable; the file goes when nothing is left.
    bool Remove(const QSet<QString>& uids, QString& why, const QSet<QString>& unreadable = {});
    /// Set when lines that could not be read were moved aside: where they went.
    [[nodiscard]] QString TakeSetAside() { return std::exchange(setAside_, QString()); }

private:
    // A file's bytes (an older version's as this one's lines) and where their lines are.
    struct Lines {
        QByteArray bytes;
        std::vector<Entry> entries;
        std::vector<std::pair<qsizetype, qsizetype>> damaged;  // whole lines, ends included
        bool v1 = false;
    };
    static Lines Split(const QByteArray& read);
    bool Append(const QByteArray& line, QString& why);
    bool Rewrite(const QSet<QString>& gone, QString& why, const QSet<QString>& unreadable = {});
    // The file as last read, read again only when it changed.
    struct Index {
        std::shared_ptr<Snapshot> waiting;
        std::vector<std::pair<QDate, QString>> tried;  // each day's grid and language a line is of
        bool damaged = false;
        bool v1 = false;
        qint64 size = -1;
        qint64 modified = 0;
    };
    const Index& Read() const;

    QString path_;
    QString setAside_;
    mutable Index index_;
};

/// What is at @p path when it is not a regular file (nor nothing): "a FIFO",
/// "a folder", ...; empty otherwise. A symbolic link is told as one unless
/// @p followLink, when its target is judged instead.
[[nodiscard]] QString NotAFile(const QString& path, bool followLink = false);

/// The first of "<path>.bad", "<path>.bad.2", ... that names nothing: nothing kept is written over.
[[nodiscard]] QString AsideName(const QString& path);

}  // namespace history
