#pragma once

#include "highscorefile.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <algorithm>
#include <memory>

namespace highscore {
struct KnownTable;
}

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
/// The table belongs beside the executable. When that folder can never be
/// written by this player (an installed game), or the table there is another
/// player's that this one may not open, or the game's own path is unknown, a
/// per-user copy is the player's table. Only a regular file is read; a link is
/// followed to the file it names, and that file is what is locked and written,
/// so every path to one table shares one lock. A table shared by hard links is
/// rewritten in place, with a whole copy kept beside it until done, so the
/// link holds. A file that cannot be read is never overwritten: when it is
/// still unreadable at the next save it is moved aside to "<file>.bad"
/// (".bad.2" ... when that is taken).
///
/// Every edit is written to a per-user journal of pending rows before a save
/// waits for the table's lock, so a copy killed while it waits loses nothing.
/// A save that reaches the table puts every journalled edit for that table
/// into it and removes them from the journal. Rows journalled for a table
/// whose folder is no longer there are told when the table is read, and go
/// into the table the player next saves a game to. Trouble that passes (a full
/// disk, another copy holding the lock, something that is not a lock at the
/// lock's path) leaves the rows in the journal, never in the per-user copy;
/// rows a per-user copy took while the table's folder could not be written go
/// back into the table once it can be. Saves hold a lock beside the table,
/// merge, and replace the file whole or not at all; a save that fails keeps
/// the old file and says where and why.
class HighscoreStore {
public:
    /// A table larger than this is no table the game wrote; it is not read.
    static constexpr qint64 kLargestFile = 16 * 1024 * 1024;

    /// @param path the table; when empty the per-user file is the only one.
    /// @param lockWaitMs how long a save waits for another copy's lock.
    /// @param journalPath the journal of pending rows; when empty
    ///        "tarnwick.pending" beside @p fallbackPath, or PerUserJournal() without one.
    HighscoreStore(QString path, QString fallbackPath, int lockWaitMs = 5000, QString journalPath = QString());
    /// Says on standard error where rows of this store still wait, if any do.
    ~HighscoreStore();
    HighscoreStore(const HighscoreStore&) = delete;
    HighscoreStore& operator=(const HighscoreStore&) = delete;

    /// The running executable's path with its extension replaced by ".high"
    /// (appended when it has none); empty when the executable's path is unknown.
    static QString BesideExecutable();
    /// "tarnwick.high" in the per-user application data folder.
    static QString PerUserFile();
    /// "tarnwick.pending" in the per-user application data folder.
    static QString PerUserJournal();
    /// The path of @p executable with its extension replaced by ".high".
    static QString HighscorePathFor(const QString& executable);
    /// The file of language @p id beside @p path: "-" + id before the extension
    /// ("tarnwick.high" gives "tarnwick-de.high"); @p path itself for English ("en") or an empty path.
    static QString PathForLanguage(const QString& path, const QString& id);
    /// A store of language @p id's own table, journal and per-user copy, each beside this store's.
    [[nodiscard]] std::unique_ptr<HighscoreStore> StoreForLanguage(const QString& id) const;

    /// The file read and written now: the table, or the per-user copy when the
    /// table's folder cannot be written or the table may not be opened.
    [[nodiscard]] QString activePath() const;
    /// Where edits wait until the table takes them.
    [[nodiscard]] QString journalPath() const { return journalPath_; }

    /// How a message reads: news of rows that arrived, trouble that kept
    /// every row (on disk), or a loss (rows only in memory, or gone).
    enum class Tone { None, Information, Warning, Critical };

    struct Loaded {
        QList<HighscoreRow> rows;  ///< what could be read
        QString problem;           ///< for the player; empty when all went well
        Tone tone = Tone::None;    ///< how problem reads
    };
    /// The table's rows, with the edits still waiting for it in the journal.
    /// Rows that wait for this table (in the journal, or in the per-user copy
    /// from a time its folder could not be written) are put into it first when
    /// its lock is free at once; the message then says so.
    Loaded load();

    /// Writes @p edit to the journal, then applies every edit waiting for this
    /// table to its file, under the table's lock. An edit the table cannot take
    /// now stays in the journal and goes in with a later save, or at the next
    /// start. An empty edit with nothing of this store waiting writes nothing
    /// and takes no lock.
    /// @param closing no later save will come: the message promises none, and
    ///        rows left in the journal are named on standard error.
    /// @return empty on success, otherwise for the player what went wrong and
    ///         where, or news; lastTone() says which.
    QString save(const HighscoreEdit& edit, bool closing = false);
    /// How the message of the last save reads.
    [[nodiscard]] Tone lastTone() const { return tone_; }

    /// Ends every wait for a lock at once, and the ones to come: the game is
    /// quitting. Safe inside a signal handler.
    static void StopWaiting();

    /// Writes @p edit to the journal only, without waiting for the table:
    /// for a game that must end now. False when the journal could not take
    /// it; the edit is then kept in memory for the next save.
    bool keep(const HighscoreEdit& edit);

    /// Lets go of the table as last read or written, kept so that a save soon
    /// after does not decode it again: a window done with the table calls it.
    void forgetTable();

    /// Whether rows are held in memory only, neither in the table nor in the
    /// journal: quitting now would lose them.
    [[nodiscard]] bool hasPending() const { return !pending_.isEmpty(); }
    /// Whether edits of this store wait in the journal for the table.
    [[nodiscard]] bool hasJournalled() const { return !journalled_.isEmpty(); }

private:
    enum class Outcome { Saved, Busy, Passing, Lasting };
    Outcome saveTo(const QString& path, int lockWaitMs, QString& why, QString& notice, bool adopt = false);
    void raise(Tone tone) { tone_ = std::max(tone_, tone); }
    [[nodiscard]] QString tableKey() const;
    [[nodiscard]] bool tableUsable() const;
    bool journalPending(QString& why);
    void tellWhereRowsWait();

    QString path_;
    QString fallbackPath_;
    int lockWaitMs_;
    QString journalPath_;
    HighscoreEdit pending_;    // in memory only: the journal could not take it
    QStringList journalled_;   // this store's entries waiting in the journal
    QHash<QString, HighscoreEdit> journalledEdits_;  // and what they hold
    bool toldWhereRowsWait_ = false;
    QSet<QString> reported_;  // unreadable files the player has already been told of
    QSet<QString> toldGone_;  // tables no longer there whose waiting rows were told
    Tone tone_ = Tone::None;
    bool saving_ = false;  // a save waits for a lock while the window's events go on
    std::unique_ptr<highscore::KnownTable> known_;
};
