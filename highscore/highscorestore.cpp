#include "highscorestore.h"

#include "highscorejournal.h"
#include "tablefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QScopedValueRollback>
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
    if (!edit.removed.isEmpty()) {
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
    }
    // The file's rows are in order already, and so are most edits' rows: each
    // part is sorted only when it is not, and the two merged as a whole sort would.
    const bool inOrder = std::is_sorted(rows.begin(), rows.end(), HighscoreBefore);
    QList<HighscoreRow> added = edit.added;
    if (!std::is_sorted(added.begin(), added.end(), HighscoreBefore))
        std::stable_sort(added.begin(), added.end(), HighscoreBefore);
    if (inOrder && added.size() <= 16) {
        // A game's row or a few: each put in its place, after the rows it equals, as the merge would.
        for (const HighscoreRow& row : std::as_const(added))
            rows.insert(std::upper_bound(rows.cbegin(), rows.cend(), row, HighscoreBefore) - rows.cbegin(), row);
        return;
    }
    if (!inOrder)
        std::stable_sort(rows.begin(), rows.end(), HighscoreBefore);
    const qsizetype kept = rows.size();
    rows.append(added);
    std::inplace_merge(rows.begin(), rows.begin() + kept, rows.end(), HighscoreBefore);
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

// Edits gathered to be applied as one, as applying each in turn would: a
// removed row first takes back a copy added before it, else one of the
// table's. In one pass, however many edits a journal holds.
class Gathered {
public:
    void add(const HighscoreEdit& edit)
    {
        if (edit.isEmpty())
            return;
        // One edit alone (a save's own, most often) needs no counting.
        if (!counted_ && only_.isEmpty()) {
            only_ = edit;
            return;
        }
        if (!counted_) {
            counted_ = true;
            count(std::exchange(only_, {}));
        }
        count(edit);
    }

    [[nodiscard]] HighscoreEdit edit() const
    {
        if (!counted_)
            return only_;
        QHash<HighscoreRow, int> skip = takenBack_;
        HighscoreEdit edit{{}, removed_};
        edit.added.reserve(addedRows_.size());
        for (const HighscoreRow& row : addedRows_) {
            const auto at = skip.find(row);
            if (at != skip.end() && *at > 0)
                --*at;
            else
                edit.added.append(row);
        }
        return edit;
    }

private:
    void count(const HighscoreEdit& edit)
    {
        for (const HighscoreRow& row : edit.removed) {
            const auto at = addedCount_.find(row);
            if (at != addedCount_.end() && *at > 0) {
                --*at;
                ++takenBack_[row];
            } else {
                removed_.append(row);
            }
        }
        for (const HighscoreRow& row : edit.added) {
            ++addedCount_[row];
            addedRows_.append(row);
        }
    }

    HighscoreEdit only_;
    bool counted_ = false;
    QHash<HighscoreRow, int> addedCount_;
    QHash<HighscoreRow, int> takenBack_;
    QList<HighscoreRow> addedRows_;
    QList<HighscoreRow> removed_;
};

QHash<HighscoreRow, int> countOf(const QList<HighscoreRow>& rows)
{
    QHash<HighscoreRow, int> counts;
    for (const HighscoreRow& row : rows)
        ++counts[row];
    return counts;
}

// Whether every row of @p some, each copy counted, is among @p present.
bool allAmong(const QHash<HighscoreRow, int>& present, const QList<HighscoreRow>& some)
{
    const QHash<HighscoreRow, int> wanted = countOf(some);
    for (auto at = wanted.begin(); at != wanted.end(); ++at) {
        if (present.value(at.key()) < at.value())
            return false;
    }
    return true;
}

// A table whose folder is gone (moved, renamed, removed) is no longer there to take its rows.
bool tableGone(const QString& table, QHash<QString, bool>& known)
{
    const auto at = known.find(table);
    if (at != known.end())
        return *at;
    return *known.insert(table, !QFileInfo(QFileInfo(table).absolutePath()).isDir());
}

// A symbolic link at @p path to a regular file that is not a high-score table:
// someone else's file, never set aside nor written.
bool linksToSomethingElse(const QString& path, const TableFile& file)
{
    const QFileInfo link(path);
    return link.isSymLink() && link.isFile() && file.exists && !file.problem.isEmpty() && !file.denied
        && !looksLikeATable(file.bytes.left(32));
}

QString otherFileWhy(const QString& path, const QString& problem)
{
    return QStringLiteral("it is a symbolic link to %1, which is not a Tarnwick high-score table (%2); "
                          "that file is left exactly as it is")
        .arg(nativePath(QFileInfo(path).canonicalFilePath()), problem);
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

namespace {

bool Digits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

bool HighscoreBefore(const HighscoreRow& a, const HighscoreRow& b)
{
    // Digits alone the locale orders one by one in their natural order, as plain text does,
    // and a hundred times faster: a table of 100,000 rows is sorted and merged in a blink.
    if (Digits(a.score) && Digits(b.score))
        return a.score < b.score;
    return QString::localeAwareCompare(a.score, b.score) < 0;
}

void HighscoreStore::StopWaiting()
{
    AbandonLockWaits();
}

HighscoreStore::HighscoreStore(QString path, QString fallbackPath, int lockWaitMs, QString journalPath)
    : path_(std::move(path))
    , fallbackPath_(std::move(fallbackPath))
    , lockWaitMs_(lockWaitMs)
    , journalPath_(std::move(journalPath))
    , known_(std::make_unique<KnownTable>())
{
    if (journalPath_.isEmpty()) {
        journalPath_ = fallbackPath_.isEmpty()
            ? PerUserJournal()
            : QFileInfo(fallbackPath_).dir().filePath(QStringLiteral("tarnwick.pending"));
    }
    if (path_.isEmpty())
        path_ = std::exchange(fallbackPath_, QString());
}

void HighscoreStore::forgetTable()
{
    *known_ = {};
}

HighscoreStore::~HighscoreStore()
{
    if (!journalled_.isEmpty() && !toldWhereRowsWait_)
        tellWhereRowsWait();
    // Never gone without a word: rows neither the table nor the journal could take.
    if (!pending_.added.isEmpty()) {
        std::fprintf(stderr, "Tarnwick: %s for %s could be kept neither in the table nor in %s, and %s lost.\n",
                     qPrintable(rowCount(pending_.added.size())), qPrintable(nativePath(path_)),
                     qPrintable(nativePath(journalPath_)), pending_.added.size() == 1 ? "is" : "are");
        std::fflush(stderr);
    }
}

QString HighscoreStore::HighscorePathFor(const QString& executable)
{
    const QFileInfo info(executable);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(stem + QStringLiteral(".high"));
}

QString HighscoreStore::PathForLanguage(const QString& path, const QString& id)
{
    if (path.isEmpty() || id.isEmpty() || id == u"en")
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return QDir(info.path()).filePath(stem + u'-' + id + extension);
}

std::unique_ptr<HighscoreStore> HighscoreStore::StoreForLanguage(const QString& id) const
{
    return std::make_unique<HighscoreStore>(PathForLanguage(path_, id), PathForLanguage(fallbackPath_, id),
                                            lockWaitMs_, PathForLanguage(journalPath_, id));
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
    tone_ = Tone::None;
    const QString key = tableKey();
    // Until the per-user copy exists, the table beside the game is what it starts from.
    QString path = activePath();
    if (path != path_ && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        path = path_;
    QString notice;
    const auto tell = [&notice](const QString& text) {
        notice += (notice.isEmpty() || text.isEmpty() ? QString() : QStringLiteral("\n\n")) + text;
    };
    bool damaged = false;
    QList<JournalEntry> entries = Journal(journalPath_, lockWaitMs_).entries(&damaged);
    if (damaged) {
        // Told and kept aside now, whoever holds the table: the complete entries stay and are shown.
        Journal journal(journalPath_, lockWaitMs_);
        QString why;
        journal.update([](QList<JournalEntry>&) { return false; }, why);
        if (!journal.notice().isEmpty()) {
            tell(journal.notice());
            raise(Tone::Warning);
        }
        entries = journal.entries();
    }
    QHash<QString, bool> gone;
    const auto waitingHere = [&key, &gone](const JournalEntry& entry) {
        return entry.table == key || tableGone(entry.table, gone);
    };
    const QString perUser = fallbackPath_.isEmpty() ? QString() : resolveTable(fallbackPath_);
    const bool standInWaits = path == path_ && !perUser.isEmpty() && QFileInfo::exists(perUser)
        && standsInFor(perUser) == key;
    if (std::any_of(entries.begin(), entries.end(), [&key](const JournalEntry& entry) { return entry.table == key; })
        || standInWaits) {
        // Put in now when the lock is free; a held lock only leaves them waiting.
        QString why;
        QString saved;
        if (saveTo(activePath(), 0, why, saved) == Outcome::Saved)
            entries = Journal(journalPath_, lockWaitMs_).entries();
        tell(saved);
    }
    // Rows for a table no longer there go into this one with the next game saved to it: shown, and told once.
    int goneRows = 0;
    QStringList goneTables;
    Gathered waiting;
    for (const JournalEntry& entry : std::as_const(entries)) {
        if (!waitingHere(entry))
            continue;
        const std::optional<HighscoreEdit> edit = entry.edit();
        if (!edit)
            continue;
        waiting.add(*edit);
        if (entry.table != key && !toldGone_.contains(entry.table)) {
            goneRows += int(edit->added.size());
            if (!goneTables.contains(entry.table))
                goneTables.append(entry.table);
        }
    }
    waiting.add(pending_);
    if (goneRows > 0) {
        for (const QString& table : std::as_const(goneTables))
            toldGone_.insert(table);
        QStringList named;
        for (const QString& table : std::as_const(goneTables))
            named.append(nativePath(table));
        tell(QStringLiteral("%1 for a table at %2 that is no longer there %3 kept in %4. %5 into this table, %6, "
                            "with the next game saved to it.")
                 .arg(rowCount(goneRows), named.join(QStringLiteral(" and at ")),
                      goneRows == 1 ? QStringLiteral("is") : QStringLiteral("are"), nativePath(journalPath_),
                      goneRows == 1 ? QStringLiteral("It goes") : QStringLiteral("They go"), nativePath(path)));
        raise(Tone::Warning);
    }

    TableFile table = readTable(path, known_.get());
    const qsizetype rowsRead = table.rows.size();
    Loaded loaded;
    loaded.rows = std::move(table.rows);
    apply(loaded.rows, waiting.edit());
    if (table.problem.isEmpty()) {
        loaded.problem = notice;
        loaded.tone = tone_;
        return loaded;
    }
    raise(Tone::Warning);
    loaded.tone = tone_;
    if (linksToSomethingElse(path, table)) {
        loaded.problem = QStringLiteral("The high-score file %1 could not be read: %2.\n\nNew rows wait in %3 "
                                        "until the link is removed or names a high-score table.")
                             .arg(nativePath(path), otherFileWhy(path, table.problem), nativePath(journalPath_));
        if (!notice.isEmpty())
            loaded.problem = notice + QStringLiteral("\n\n") + loaded.problem;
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
    // A file of its own, which takes no lock: a copy that holds the journal cannot keep it out.
    if (!Journal(journalPath_, lockWaitMs_).add(entry, why))
        return false;
    journalled_.append(entry.id);
    journalledEdits_.insert(entry.id, std::exchange(pending_, {}));
    return true;
}

QString HighscoreStore::save(const HighscoreEdit& edit, bool closing)
{
    tone_ = Tone::None;
    append(pending_, edit);
    if (saving_) {
        // Asked for while this store waits for a lock (the window's events go on meanwhile):
        // on disk now, and into the table with the save that waits.
        QString ignored;
        if (!pending_.isEmpty())
            journalPending(ignored);
        return {};
    }
    if (pending_.isEmpty() && journalled_.isEmpty())
        return {};  // nothing changed: nothing is written and no lock taken
    const QScopedValueRollback<bool> saving(saving_, true);
    // Rows already safe in the journal are tried again without making the player wait.
    const int lockWaitMs = pending_.isEmpty() ? 0 : lockWaitMs_;
    QString journalWhy;
    if (!pending_.isEmpty())
        journalPending(journalWhy);
    // The table beside the game first, so a message names it when neither can be written.
    const QString target = path_;
    QString why;
    QString notice;
    Outcome outcome = saveTo(target, lockWaitMs, why, notice, true);
    QString message;
    if (outcome == Outcome::Lasting || outcome == Outcome::Passing) {
        message = QStringLiteral("The high-score table could not be written to %1: %2.").arg(nativePath(target), why);
        // Only a table that cannot be written at all moves to the per-user copy.
        if (outcome == Outcome::Lasting && !fallbackPath_.isEmpty() && target != fallbackPath_) {
            QString fallbackWhy;
            outcome = saveTo(fallbackPath_, lockWaitMs, fallbackWhy, notice, true);
            if (outcome == Outcome::Saved)
                message.clear();
            else
                message += QStringLiteral("\nNor to %1: %2.").arg(nativePath(fallbackPath_), fallbackWhy);
        }
    }
    if (outcome == Outcome::Busy) {
        // Held is the table, or only the journal of waiting rows.
        message = (why.startsWith(QStringLiteral("the journal"))
                       ? QStringLiteral("The high-score table %1 could not be saved now: %2.")
                       : QStringLiteral("The high-score table %1 is locked and could not be saved now: %2."))
                      .arg(nativePath(target), why);
    }
    if (outcome != Outcome::Saved) {
        if (outcome != Outcome::Busy)
            message += QStringLiteral("\n\nThe table as it was is kept.");
        if (pending_.isEmpty()) {
            raise(Tone::Warning);
            message += closing ? QStringLiteral("\n\nThe new rows are kept in %1 and go into the table when "
                                                "Tarnwick next opens it.")
                                     .arg(nativePath(journalPath_))
                               : QStringLiteral("\n\nThe new rows are kept in %1 and will be saved with the "
                                                "next game.")
                                     .arg(nativePath(journalPath_));
        } else {
            // Only in memory: a quit now loses them.
            raise(Tone::Critical);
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

HighscoreStore::Outcome HighscoreStore::saveTo(const QString& path, int lockWaitMs, QString& why, QString& notice,
                                               bool adopt)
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
        why = QStringLiteral("another copy of Tarnwick is saving it under another of its names");
        return Outcome::Busy;
    }
    finishInterruptedRewrite(table);
    removeLeftoverTemporaries(table);

    // Read again under the lock: another copy may have saved since this one loaded.
    TableFile current = readTable(table, known_.get());
    if (current.denied) {
        why = QStringLiteral("it could not be read: %1").arg(current.problem);
        return Outcome::Lasting;
    }
    if (linksToSomethingElse(table, current)) {
        // Someone else's file: the rows wait in the journal until the link is mended.
        why = otherFileWhy(table, current.problem);
        return Outcome::Passing;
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
            raise(Tone::Warning);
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
    QSet<QString> applied;
    QSet<QString> listed;
    int earlierRows = 0;
    int adoptedRows = 0;
    QStringList adoptedFrom;
    QHash<QString, bool> gone;
    QHash<QString, bool> running;  // by the process that wrote an entry
    QByteArray bytes;
    QList<HighscoreRow> composed;  // bytes' rows
    QByteArray after;              // and their fingerprint
    // The file as this store last read or wrote it: what it knows of it then is not worked out again.
    const bool asKnown = !current.bytes.isEmpty() && known_->bytes == current.bytes;
    const bool encodedBefore = asKnown && known_->encoded;
    const QByteArray before = asKnown && !known_->fingerprint.isEmpty() ? known_->fingerprint : fingerprint(current.bytes);
    std::optional<QHash<HighscoreRow, int>> present;  // counted only when an entry asks
    const auto compose = [&](QList<JournalEntry>& entries) {
        QList<HighscoreRow> result = rows;
        if (!movedBack.isEmpty())
            apply(result, {movedBack, {}});
        QSet<QString> settled;
        Gathered edits;
        applied.clear();
        earlierRows = 0;
        adoptedFrom.clear();
        QList<HighscoreRow> adoptedAdded;
        for (JournalEntry& entry : entries) {
            listed.insert(entry.id);
            const bool adopted = entry.table != key;
            if (adopted && (!adopt || !tableGone(entry.table, gone)))
                continue;
            // This store's own edits are at hand; only others' are read.
            const std::optional<HighscoreEdit> edit =
                journalledEdits_.contains(entry.id) ? journalledEdits_.value(entry.id) : entry.edit();
            if (!edit)
                continue;
            if (adopted) {
                // Rows for a table no longer there go into the one the player saves a game to now.
                adoptedAdded.append(edit->added);
                if (!adoptedFrom.contains(entry.table))
                    adoptedFrom.append(entry.table);
                entry.table = key;
                entry.before.clear();
                entry.after.clear();
            }
            // A save killed after writing the table and before clearing the entry had put it in.
            if (!entry.after.isEmpty() && entry.before != before
                && (entry.after == before || allAmong(present ? *present : present.emplace(countOf(rows)), edit->added))) {
                settled.insert(entry.id);
                continue;
            }
            edits.add(*edit);
            applied.insert(entry.id);
            if (!adopted && !journalled_.contains(entry.id) && !edit->added.isEmpty()) {
                const QString writer = entry.id.section(u'-', 0, 0);
                const auto known = running.constFind(writer);
                if (!(known != running.cend() ? *known : *running.insert(writer, writerRuns(entry))))
                    earlierRows += int(edit->added.size());
            }
        }
        edits.add(pending_);
        apply(result, edits.edit());
        // Told only of the rows that stay: a Clear takes the ones it showed.
        adoptedRows = adoptedAdded.isEmpty() ? 0 : int(adoptedAdded.size() - missingFrom(result, adoptedAdded).size());
        bytes = encodedBefore ? HighscoreFormat::Encode(result, rows, current.bytes) : HighscoreFormat::Encode(result);
        composed = std::move(result);
        after = fingerprint(bytes);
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
    if (!journal.notice().isEmpty()) {
        notice += (notice.isEmpty() ? QString() : QStringLiteral("\n\n")) + journal.notice();
        raise(Tone::Warning);
    }
    if (!journalUsed) {
        // Its entries wait for a save that can clear them; only what is in memory goes in now.
        QList<JournalEntry> none;
        compose(none);
        adoptedRows = 0;
    }

    const bool changed = current.exists ? bytes != current.bytes
                                        : !applied.isEmpty() || !pending_.isEmpty() || takingBack || creatingStandIn
                                              || settingAside;
    if (changed) {
        const bool written = sharedByLinks && current.exists ? rewriteInPlace(table, bytes, current.bytes, why)
                                                             : writeWhole(table, bytes, why);
        if (!written)
            return Outcome::Passing;
        *known_ = {bytes, std::move(composed), after, true};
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
    } else if (!journalled_.isEmpty()) {
        // The table took what was only in memory; the rows on disk wait for the journal.
        why = QStringLiteral("the journal of waiting rows %1 could not be used: %2")
                  .arg(nativePath(journalPath_), journalWhy);
        return Outcome::Busy;
    }

    if (creatingStandIn && !path_.isEmpty()) {
        QString ignored;
        writeWhole(standInNoteOf(table), key.toUtf8() + '\n', ignored);
    } else if (standIn && standsInFor(table) != key) {
        QFile::remove(standInNoteOf(table));  // it holds the rows of more than one table now
    }
    if (adoptedRows > 0) {
        QStringList named;
        for (const QString& table : std::as_const(adoptedFrom))
            named.append(nativePath(table));
        notice += (notice.isEmpty() ? QString() : QStringLiteral("\n\n"))
            + QStringLiteral("%1 that waited in %2 for a table at %3, which is no longer there, %4 now in %5.")
                  .arg(rowCount(adoptedRows), nativePath(journalPath_), named.join(QStringLiteral(" and at ")),
                       adoptedRows == 1 ? QStringLiteral("is") : QStringLiteral("are"), nativePath(path));
        raise(Tone::Information);
    }
    if (takingBack) {
        QFile::remove(standInNoteOf(perUser));
        QFile::remove(perUser);
        if (!movedBack.isEmpty()) {
            notice += (notice.isEmpty() ? QString() : QStringLiteral("\n\n"))
                + QStringLiteral("%1 that %2 kept while %3 could not be written %4 back in %3.")
                      .arg(rowCount(movedBack.size()), nativePath(fallbackPath_), nativePath(path_),
                           movedBack.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
            raise(Tone::Information);
        }
    }
    if (earlierRows > 0) {
        notice += (notice.isEmpty() ? QString() : QStringLiteral("\n\n"))
            + QStringLiteral("%1 that waited in %2 %3 now in %4.")
                  .arg(rowCount(earlierRows), nativePath(journalPath_),
                       earlierRows == 1 ? QStringLiteral("is") : QStringLiteral("are"), nativePath(path));
        raise(Tone::Information);
    }
    return Outcome::Saved;
}
