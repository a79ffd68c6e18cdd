#pragma once

#include "gamerecord.h"

#include <QSet>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace history {

/// Finished games the history could not take yet, in a file of their own
/// beside it ("<history>.waiting"), so a quit, a signal or a crash loses none.
/// A game is written here whole before the history is tried, applied once,
/// and removed after. The file is only ever replaced whole, under a lock held
/// for milliseconds; anything at its path or its lock's path that is not a
/// regular file is never opened nor replaced.
class WaitingGames {
public:
    explicit WaitingGames(QString path);

    [[nodiscard]] const QString& path() const { return path_; }

    /// Adds @p game (its key set here). False, with @p why, when it could not be written.
    bool Add(GameRecord& game, QString& why);
    /// The games waiting, oldest first; @p why says when the file could not be read.
    [[nodiscard]] std::vector<GameRecord> Games(QString* why = nullptr) const;
    /// How many wait; 0 when none can be read.
    [[nodiscard]] int Count() const;
    /// Removes the games with @p keys; the file goes when none is left.
    bool Remove(const QSet<QString>& keys, QString& why);
    /// Set when a file that could not be read was moved aside: where it went.
    [[nodiscard]] QString TakeSetAside() { return std::exchange(setAside_, QString()); }

private:
    bool Change(const std::function<void(std::vector<GameRecord>&)>& change, QString& why);

    QString path_;
    QString setAside_;
};

/// What is at @p path when it is not a regular file (nor nothing): "a FIFO",
/// "a folder", ...; empty otherwise. A symbolic link is told as one unless
/// @p followLink, when its target is judged instead.
[[nodiscard]] QString NotAFile(const QString& path, bool followLink = false);

}  // namespace history
