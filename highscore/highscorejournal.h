#pragma once

#include "highscorestore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The store's own parts; nothing outside highscore/ uses them.
namespace highscore {

/// The SHA-1 of @p bytes in hex, as the journal marks a table before and after a save.
QByteArray fingerprint(const QByteArray& bytes);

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

    /// Empty when its rows cannot be read (a whole entry damaged inside);
    /// such an entry is kept, never applied.
    [[nodiscard]] std::optional<HighscoreEdit> edit() const;
};

// Whether the copy of the game that wrote @p entry still runs: it then waits
// for the table itself, and its rows are no news to tell.
bool writerRuns(const JournalEntry& entry);

// The per-user journal of pending rows: one file, replaced whole under its
// lock, and beside it one file for each entry not yet taken into it. A new
// entry is written to a file of its own, which needs no lock, so a copy that
// holds the journal's lock (a stopped one, say) never keeps another's rows in
// memory. Whoever next holds the lock takes those files into the journal.
// Read entry by entry: a damaged entry costs only itself.
class Journal {
public:
    Journal(QString path, int waitMs)
        : path_(std::move(path))
        , waitMs_(waitMs)
    {
    }

    /// The complete entries waiting now; @p damaged, when given, says whether
    /// a part of the journal could not be read (update() sets it aside).
    [[nodiscard]] QList<JournalEntry> entries(bool* damaged = nullptr) const;

    /// Writes @p entry to a file of its own beside the journal; no lock is taken.
    bool add(const JournalEntry& entry, QString& why);

    /// Lets @p change edit the entries, then writes them back, all under the
    /// journal's lock. @p change returns whether it changed anything. A part
    /// that cannot be read is first kept aside, and told in notice().
    bool update(const std::function<bool(QList<JournalEntry>&)>& change, QString& why);

    /// What the last update() set aside, for the player; empty when nothing.
    [[nodiscard]] QString notice() const { return notice_; }

private:
    [[nodiscard]] QStringList entryFiles() const;
    [[nodiscard]] QString entryFileFor(const QString& id) const;

    QString path_;
    int waitMs_;
    QString notice_;
};

}  // namespace highscore
