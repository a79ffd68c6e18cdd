#pragma once

#include "highscorestore.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

// Whether the copy of the game that wrote @p entry still runs: it then waits
// for the table itself, and its rows are no news to tell.
bool writerRuns(const JournalEntry& entry);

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

    /// The entries the journal holds now, as far as they can be read.
    [[nodiscard]] QList<JournalEntry> entries() const;

    /// Lets @p change edit the entries, then writes them back, all under the
    /// journal's lock. @p change returns whether it changed anything.
    bool update(const std::function<bool(QList<JournalEntry>&)>& change, QString& why);

private:
    QString path_;
    int waitMs_;
};

}  // namespace highscore
