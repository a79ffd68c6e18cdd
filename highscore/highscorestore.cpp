#include "highscorestore.h"

#include "highscorejournal.h"
#include "tablefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace highscore;

namespace {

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

// The rows of @p some that @p all lacks, each copy counted.
QList<HighscoreRow> missingFrom(const QList<HighscoreRow>& all, const QList<HighscoreRow>& some)
{
    QHash<HighscoreRow, int> present;
    for (const HighscoreRow& row : all)
        ++present[row];
    QList<HighscoreRow> missing;
    for (const HighscoreRow& row : some) {
        int& count = present[row];
        if (count > 0)
            --count;
        else
            missing.append(row);
    }
    return missing;
}

QString rowCount(qsizetype rows)
{
    return rows == 1 ? QStringLiteral("1 high-score row") : QStringLiteral("%1 high-score rows").arg(rows);
}

// The per-user copy notes the one table it stands in for, so its rows can go
// back there; a copy that more than one table wrote to notes none.
QString standInNoteOf(const QString& perUser)
{
    return perUser + QStringLiteral(".for");
}

QString standsInFor(const QString& perUser)
{
    TableFile note;
    if (!readRegularFile(standInNoteOf(perUser), note))
        return {};
    return QString::fromUtf8(note.bytes).section(u'\n', 0, 0);
}

}  // namespace

bool HighscoreBefore(const HighscoreRow& a, const HighscoreRow& b)
{
    return QString::localeAwareCompare(a.score, b.score) < 0;
}

HighscoreStore::HighscoreStore(QString path, QString fallbackPath, int lockWaitMs, QString journalPath)
    : path_(std::move(path))
    , fallbackPath_(std::move(fallbackPath))
    , lockWaitMs_(lockWaitMs)
    , journalPath_(std::move(journalPath))
{
    if (journalPath_.isEmpty()) {
        journalPath_ = fallbackPath_.isEmpty()
            ? PerUserJournal()
            : QFileInfo(fallbackPath_).dir().filePath(QStringLiteral("tarnwick.pending"));
    }
    if (path_.isEmpty())
        path_ = std::exchange(fallbackPath_, QString());
}

HighscoreStore::~HighscoreStore()
{
    if (!journalled_.isEmpty() && !toldWhereRowsWait_)
        tellWhereRowsWait();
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

QString HighscoreStore::PerUserJournal()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("tarnwick.pending"));
}

QString HighscoreStore::tableKey() const
{
    return resolveTable(path_);
}

// Whether the table beside the game is this player's: its folder can be
// written, and the table is not another player's that this one may not open.
bool HighscoreStore::tableUsable() const
{
    const QString table = tableKey();
    return canBeWritten(QFileInfo(table).absolutePath()) && !isDenied(table);
}

QString HighscoreStore::activePath() const
{
    return fallbackPath_.isEmpty() || tableUsable() ? path_ : fallbackPath_;
}

HighscoreStore::Loaded HighscoreStore::load()
{
    const QString key = tableKey();
    // Until the per-user copy exists, the table beside the game is what it starts from.
    QString path = activePath();
    if (path != path_ && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        path = path_;
    const auto waitingEntries = [this, &key] {
        QList<JournalEntry> entries = Journal(journalPath_, lockWaitMs_).entries();
        entries.removeIf([&key](const JournalEntry& entry) { return entry.table != key; });
        return entries;
    };
    QList<JournalEntry> waiting = waitingEntries();
    const QString perUser = fallbackPath_.isEmpty() ? QString() : resolveTable(fallbackPath_);
    const bool standInWaits = path == path_ && !perUser.isEmpty() && QFileInfo::exists(perUser)
        && standsInFor(perUser) == key;
    QString notice;
    if (!waiting.isEmpty() || standInWaits) {
        // Put in now when the lock is free; a held lock only leaves them waiting.
        QString why;
        if (saveTo(activePath(), 0, why, notice) == Outcome::Saved)
            waiting = waitingEntries();
    }

    TableFile table = readTable(path);
    const qsizetype rowsRead = table.rows.size();
    Loaded loaded;
    loaded.rows = std::move(table.rows);
    for (const JournalEntry& entry : std::as_const(waiting)) {
        if (const std::optional<HighscoreEdit> edit = entry.edit())
            apply(loaded.rows, *edit);
    }
    apply(loaded.rows, pending_);
    if (table.problem.isEmpty()) {
        loaded.problem = notice;
        return loaded;
    }
    loaded.problem = QStringLiteral("The high-score file %1 could not be read: %2.\n\n")
                         .arg(nativePath(path), table.problem);
    if (!table.denied)
        loaded.problem += QStringLiteral("%1 of its rows could be read. ").arg(rowsRead);
    if (!table.denied && isWritableFolder(QFileInfo(path).absolutePath())) {
        reported_.insert(path);
        loaded.problem += QStringLiteral("When the table is saved, the file will be kept beside it, "
                                         "with .bad added to its name.");
    } else if (!fallbackPath_.isEmpty() && path != fallbackPath_) {
        loaded.problem += QStringLiteral("It is left as it is; new games are saved to %1.")
                              .arg(nativePath(fallbackPath_));
    } else {
        loaded.problem += QStringLiteral("It is left as it is, and new games cannot be saved to it.");
    }
    if (!notice.isEmpty())
        loaded.problem = notice + QStringLiteral("\n\n") + loaded.problem;
    return loaded;
}

bool HighscoreStore::keep(const HighscoreEdit& edit)
{
    append(pending_, edit);
    QString why;
    return pending_.isEmpty() || journalPending(why);
}

bool HighscoreStore::journalPending(QString& why)
{
    const JournalEntry entry = JournalEntry::For(
        QString::number(QCoreApplication::applicationPid()) + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces),
        tableKey(), pending_);
    Journal journal(journalPath_, lockWaitMs_);
    if (!journal.update([&entry](QList<JournalEntry>& entries) { return entries.append(entry), true; }, why))
        return false;
    journalled_.append(entry.id);
    journalledEdits_.insert(entry.id, std::exchange(pending_, {}));
    return true;
}

QString HighscoreStore::save(const HighscoreEdit& edit, bool closing)
{
    append(pending_, edit);
    if (pending_.isEmpty() && journalled_.isEmpty())
        return {};  // nothing changed: nothing is written and no lock taken
    // Rows already safe in the journal are tried again without making the player wait.
    const int lockWaitMs = pending_.isEmpty() ? 0 : lockWaitMs_;
    QString journalWhy;
    if (!pending_.isEmpty())
        journalPending(journalWhy);
    // The table beside the game first, so a message names it when neither can be written.
    const QString target = path_;
    QString why;
    QString notice;
    Outcome outcome = saveTo(target, lockWaitMs, why, notice);
    QString message;
    if (outcome == Outcome::Lasting || outcome == Outcome::Passing) {
        message = QStringLiteral("The high-score table could not be written to %1: %2.").arg(nativePath(target), why);
        // Only a table that cannot be written at all moves to the per-user copy.
        if (outcome == Outcome::Lasting && !fallbackPath_.isEmpty() && target != fallbackPath_) {
            QString fallbackWhy;
            outcome = saveTo(fallbackPath_, lockWaitMs, fallbackWhy, notice);
            if (outcome == Outcome::Saved)
                message.clear();
            else
                message += QStringLiteral("\nNor to %1: %2.").arg(nativePath(fallbackPath_), fallbackWhy);
        }
    }
    if (outcome == Outcome::Busy) {
        message = QStringLiteral("The high-score table %1 is locked by another Tarnwick and could not be saved "
                                 "now: %2.")
                      .arg(nativePath(target), why);
    }
    if (outcome != Outcome::Saved) {
        if (outcome != Outcome::Busy)
            message += QStringLiteral("\n\nThe table as it was is kept.");
        if (pending_.isEmpty()) {
            message += closing ? QStringLiteral("\n\nThe new rows are kept in %1 and go into the table when "
                                                "Tarnwick next opens it.")
                                     .arg(nativePath(journalPath_))
                               : QStringLiteral("\n\nThe new rows are kept in %1 and will be saved with the "
                                                "next game.")
                                     .arg(nativePath(journalPath_));
        } else {
            message += QStringLiteral("\n\nThe new rows could not be kept in %1 either: %2.")
                           .arg(nativePath(journalPath_), journalWhy);
            if (!closing)
                message += QStringLiteral(" They will be saved with the next game.");
        }
        if (closing)
            tellWhereRowsWait();
    }
    if (!notice.isEmpty())
        message = message.isEmpty() ? notice : notice + QStringLiteral("\n\n") + message;
    return message;
}

void HighscoreStore::tellWhereRowsWait()
{
    if (journalled_.isEmpty())
        return;
    const QList<JournalEntry> entries = Journal(journalPath_, 0).entries();
    const bool waiting = std::any_of(entries.begin(), entries.end(),
                                     [this](const JournalEntry& entry) { return journalled_.contains(entry.id); });
    if (!waiting)
        return;
    toldWhereRowsWait_ = true;
    std::fprintf(stderr, "Tarnwick: new high-score rows for %s wait in %s; they go into the table when Tarnwick next opens it.\n",
                 qPrintable(nativePath(path_)), qPrintable(nativePath(journalPath_)));
    std::fflush(stderr);
}

HighscoreStore::Outcome HighscoreStore::saveTo(const QString& path, int lockWaitMs, QString& why, QString& notice)
{
    const QString key = tableKey();
    const bool standIn = path != path_;
    const QString table = resolveTable(path);
    const QString folder = QFileInfo(table).absolutePath();
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("its folder could not be created");
        return Outcome::Lasting;
    }
    // Asked first: a lock an ended copy left in a folder this player cannot
    // write can never be cleared, and would pass for another copy's for ever.
    if (!isWritableFolder(folder)) {
        why = QStringLiteral("its folder cannot be written");
        return Outcome::Lasting;
    }
    QLockFile lock(table + QStringLiteral(".lock"));
    switch (takeLock(lock, lockWaitMs, why)) {
    case Locking::Taken: break;
    case Locking::Busy: return Outcome::Busy;
    case Locking::Denied: return Outcome::Lasting;
    case Locking::NotALock:
    case Locking::Failed: return Outcome::Passing;
    }
    // Each name of a table shared by hard links has its own lock beside it: the file itself is held too.
    const bool sharedByLinks = linkCount(table) > 1;
    LinkedTableLock linked;
    if (sharedByLinks && !linked.take(table, lockWaitMs)) {
        why = QStringLiteral("another Tarnwick is saving it under another of its names");
        return Outcome::Busy;
    }
    finishInterruptedRewrite(table);
    removeLeftoverTemporaries(table);

    // Read again under the lock: another copy may have saved since this one loaded.
    TableFile current = readTable(table);
    if (current.denied) {
        why = QStringLiteral("it could not be read: %1").arg(current.problem);
        return Outcome::Lasting;
    }
    const bool creatingStandIn = standIn && !current.exists;
    if (creatingStandIn) {
        // The first save to the per-user copy starts from the table beside the game.
        current = readTable(key);
        current.exists = false;
        current.bytes.clear();
    }
    const bool settingAside = current.exists && !current.problem.isEmpty();
    if (settingAside) {
        QString aside;
        if (!setAside(table, aside)) {
            why = QStringLiteral("the unreadable file there could not be set aside");
            return Outcome::Passing;
        }
        if (!reported_.contains(path)) {
            notice = QStringLiteral("The high-score file %1 could not be read: %2. It is kept as %3.")
                         .arg(nativePath(path), current.problem, nativePath(aside));
        }
        reported_.remove(path);
        current.exists = false;
        current.bytes.clear();
    }
    const QList<HighscoreRow> rows = std::move(current.rows);

    // Rows the per-user copy took for this table while its folder could not be written go back.
    const QString perUser = fallbackPath_.isEmpty() ? QString() : resolveTable(fallbackPath_);
    QLockFile standInLock(perUser + QStringLiteral(".lock"));
    QList<HighscoreRow> movedBack;
    bool takingBack = false;
    if (!standIn && !perUser.isEmpty() && perUser != table && QFileInfo::exists(perUser) && standsInFor(perUser) == key) {
        QString ignored;
        if (takeLock(standInLock, lockWaitMs, ignored) == Locking::Taken) {
            const TableFile kept = readTable(perUser);
            takingBack = kept.problem.isEmpty();
            if (takingBack)
                movedBack = missingFrom(rows, kept.rows);
        }
    }

    Journal journal(journalPath_, lockWaitMs);
    QStringList applied;
    QSet<QString> listed;
    int earlierRows = 0;
    QByteArray bytes;
    const QByteArray before = fingerprint(current.bytes);
    const auto compose = [&](QList<JournalEntry>& entries) {
        QList<HighscoreRow> result = rows;
        apply(result, {movedBack, {}});
        QStringList settled;
        applied.clear();
        earlierRows = 0;
        for (const JournalEntry& entry : std::as_const(entries)) {
            listed.insert(entry.id);
            if (entry.table != key)
                continue;
            // This store's own edits are at hand; only others' are read.
            const std::optional<HighscoreEdit> edit =
                journalledEdits_.contains(entry.id) ? journalledEdits_.value(entry.id) : entry.edit();
            if (!edit)
                continue;
            // A save killed after writing the table and before clearing the entry had put it in.
            if (!entry.after.isEmpty() && entry.before != before
                && (entry.after == before || missingFrom(rows, edit->added).isEmpty())) {
                settled.append(entry.id);
                continue;
            }
            apply(result, *edit);
            applied.append(entry.id);
            if (!journalled_.contains(entry.id) && !writerRuns(entry))
                earlierRows += int(edit->added.size());
        }
        apply(result, pending_);
        bytes = HighscoreFormat::Encode(result);
        const QByteArray after = fingerprint(bytes);
        entries.removeIf([&settled](const JournalEntry& entry) { return settled.contains(entry.id); });
        for (JournalEntry& entry : entries) {
            if (applied.contains(entry.id)) {
                entry.before = before;
                entry.after = after;
            }
        }
        return !applied.isEmpty() || !settled.isEmpty();
    };
    QString journalWhy;
    const bool journalUsed = journal.update(compose, journalWhy);
    if (!journalUsed) {
        // Its entries wait for a save that can clear them; only what is in memory goes in now.
        QList<JournalEntry> none;
        compose(none);
    }

    const bool changed = current.exists ? bytes != current.bytes
                                        : !applied.isEmpty() || !pending_.isEmpty() || takingBack || creatingStandIn
                                              || settingAside;
    if (changed) {
        const bool written = sharedByLinks && current.exists ? rewriteInPlace(table, bytes, current.bytes, why)
                                                             : writeWhole(table, bytes, why);
        if (!written)
            return Outcome::Passing;
    }
    pending_ = {};
    if (journalUsed) {
        QString ignored;
        if (!applied.isEmpty()) {
            journal.update([&applied](QList<JournalEntry>& entries) {
                return entries.removeIf([&applied](const JournalEntry& entry) { return applied.contains(entry.id); }) > 0;
            }, ignored);
        }
        // Entries another copy put in are gone from the journal too.
        journalled_.removeIf([&](const QString& id) { return applied.contains(id) || !listed.contains(id); });
        journalledEdits_.removeIf([this](const auto& at) { return !journalled_.contains(at.key()); });
    }

    if (creatingStandIn && !path_.isEmpty()) {
        QString ignored;
        writeWhole(standInNoteOf(table), key.toUtf8() + '\n', ignored);
    } else if (standIn && standsInFor(table) != key) {
        QFile::remove(standInNoteOf(table));  // it holds the rows of more than one table now
    }
    if (takingBack) {
        QFile::remove(standInNoteOf(perUser));
        QFile::remove(perUser);
        if (!movedBack.isEmpty()) {
            notice += (notice.isEmpty() ? QString() : QStringLiteral("\n\n"))
                + QStringLiteral("%1 that %2 kept while %3 could not be written %4 back in %3.")
                      .arg(rowCount(movedBack.size()), nativePath(fallbackPath_), nativePath(path_),
                           movedBack.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
        }
    }
    if (earlierRows > 0) {
        notice += (notice.isEmpty() ? QString() : QStringLiteral("\n\n"))
            + QStringLiteral("%1 that waited in %2 %3 now in %4.")
                  .arg(rowCount(earlierRows), nativePath(journalPath_),
                       earlierRows == 1 ? QStringLiteral("is") : QStringLiteral("are"), nativePath(path));
    }
    return Outcome::Saved;
}
