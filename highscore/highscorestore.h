#pragma once

#include "highscorefile.h"

#include <QSet>
#include <QString>

/// What one showing of the table did to it: the rows it recorded and the rows
/// it cleared. A save applies these to the table as it is in the file then, so
/// rows another running copy saved meanwhile are kept.
struct HighscoreEdit {
    QList<HighscoreRow> added;
    QList<HighscoreRow> removed;
    [[nodiscard]] bool isEmpty() const { return added.isEmpty() && removed.isEmpty(); }
};

/// The order of the table: scores compared as text, the way the system's
/// locale compares words, so 1000 comes before 250, which comes before 30.
bool HighscoreBefore(const HighscoreRow& a, const HighscoreRow& b);

/// Where the high-score table lives between showings, and its reading and writing.
///
/// The table belongs beside the executable. When that file cannot be written
/// (an installed, read-only game) it goes to a per-user copy, which is then
/// read from on; so does a game whose own path is unknown. Only a regular file
/// is read. A file that cannot be read is never overwritten: when it is still
/// unreadable at the next save it is moved aside to "<file>.bad" (".bad.2" ...
/// when that is taken). A file this player may not open at all (another
/// player's good table, maybe), or one in a folder this player cannot write,
/// is left as it is, and the per-user copy takes the new rows. Saves hold a
/// lock beside the table, merge, and replace the file whole or not at all; a
/// save that fails keeps the old file and says where and why.
class HighscoreStore {
public:
    /// A table larger than this is no table the game wrote; it is not read.
    static constexpr qint64 kLargestFile = 16 * 1024 * 1024;

    /// @param path the table; when empty the per-user file is the only one.
    /// @param lockWaitMs how long a save waits for another copy's lock.
    HighscoreStore(QString path, QString fallbackPath, int lockWaitMs = 5000);

    /// The running executable's path with its extension replaced by ".high"
    /// (appended when it has none); empty when the executable's path is unknown.
    static QString BesideExecutable();
    /// "tarnwick.high" in the per-user application data folder.
    static QString PerUserFile();
    /// The path of @p executable with its extension replaced by ".high".
    static QString HighscorePathFor(const QString& executable);

    /// The file read and written now: the per-user copy once it exists.
    [[nodiscard]] QString activePath() const;

    struct Loaded {
        QList<HighscoreRow> rows;  ///< what could be read
        QString problem;           ///< for the player; empty when all went well
    };
    Loaded load();

    /// Applies @p edit to the table in its file, under the table's lock.
    /// An edit that cannot be saved now (another copy holds the lock) is kept
    /// and saved with the next one.
    /// @param closing no later save will come, so the message promises none.
    /// @return empty on success, otherwise for the player what went wrong and where.
    QString save(const HighscoreEdit& edit, bool closing = false);

    /// Whether an edit waits to be saved.
    [[nodiscard]] bool hasPending() const { return !pending_.isEmpty(); }

private:
    enum class Outcome { Saved, Busy, Failed };
    Outcome saveTo(const QString& path, const QString& seedPath, QString& why, QString& notice);

    QString path_;
    QString fallbackPath_;
    int lockWaitMs_;
    HighscoreEdit pending_;
    QSet<QString> reported_;  // unreadable files the player has already been told of
};
