#include "highscorejournal.h"

#include "tablefiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace highscore {

QByteArray fingerprint(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

bool writerRuns(const JournalEntry& entry)
{
    bool ok = false;
    const qint64 pid = entry.id.section(u'-', 0, 0).toLongLong(&ok);
#ifdef Q_OS_UNIX
    return ok && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    return ok && pid == QCoreApplication::applicationPid();
#endif
}

namespace {
bool readRows(const QByteArray& base64, QList<HighscoreRow>& rows);
}  // namespace

std::optional<HighscoreEdit> JournalEntry::edit() const
{
    HighscoreEdit edit;
    if (!readRows(added, edit.added) || !readRows(removed, edit.removed))
        return std::nullopt;
    return edit;
}

namespace {

// The journal's encoding (text):
//     Tarnwick pending rows 1
//     <id> TAB <table, percent-encoded> TAB waiting|applying:<before>:<after> TAB <added> TAB <removed> LF
//     end <number of entries> LF
// where <added> and <removed> are rows in the table's own format, in Base64.
// Each entry vouches for itself (its rows are whole tables, each with its
// closing line), so one entry is read without the others.
constexpr char kJournalHeader[] = "Tarnwick pending rows 1";

// Rows waiting for tables that moved away pile up here; a journal is read
// whole, but a file this large is no journal the game wrote.
constexpr qint64 kLargestJournal = qint64(1) << 30;

QByteArray encodeJournal(const QList<JournalEntry>& entries)
{
    QByteArray out = QByteArray(kJournalHeader) + '\n';
    for (const JournalEntry& entry : entries) {
        out += entry.id.toUtf8() + '\t' + QUrl::toPercentEncoding(entry.table, "/") + '\t'
            + (entry.after.isEmpty() ? QByteArray("waiting") : "applying:" + entry.before + ':' + entry.after) + '\t'
            + entry.added + '\t' + entry.removed + '\n';
    }
    out += "end " + QByteArray::number(entries.size()) + '\n';
    return out;
}

const QByteArray& emptyTable()
{
    static const QByteArray none = HighscoreFormat::Encode({}).toBase64();
    return none;
}

// Whether @p base64 holds a whole table, from its first line to its closing
// one, as a cut or garbled entry does not. Its rows are read only when needed.
bool holdsWholeTable(QByteArrayView base64)
{
    if (base64 == emptyTable())
        return true;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QByteArray& table = *decoded;
    if (!table.startsWith(QByteArray(HighscoreFormat::kHeader) + '\n') || !table.endsWith('\n'))
        return false;
    const qsizetype closing = table.lastIndexOf('\n', table.size() - 2) + 1;
    const QByteArrayView count = QByteArrayView(table).sliced(closing).chopped(1);
    return count.startsWith("end ") && count.size() > 4
        && std::all_of(count.begin() + 4, count.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool readRows(const QByteArray& base64, QList<HighscoreRow>& rows)
{
    if (base64 == emptyTable()) {
        rows.clear();
        return true;
    }
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return false;
    HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(*bytes);
    rows = std::move(decoded.rows);
    return decoded.error.isEmpty();
}

bool readEntry(QByteArrayView line, JournalEntry& entry)
{
    QByteArrayView fields[5];
    qsizetype start = 0;
    for (int i = 0; i < 5; ++i) {
        const qsizetype tab = i < 4 ? line.indexOf('\t', start) : line.size();
        if (tab < 0 || (i == 4 && line.indexOf('\t', start) >= 0))
            return false;
        fields[i] = line.sliced(start, tab - start);
        start = tab + 1;
    }
    if (fields[0].isEmpty() || fields[1].isEmpty())
        return false;
    entry.id = QString::fromUtf8(fields[0]);
    entry.table = QUrl::fromPercentEncoding(fields[1].toByteArray());
    if (fields[2].startsWith("applying:")) {
        const QList<QByteArray> marks = fields[2].toByteArray().split(':');
        if (marks.size() != 3)
            return false;
        entry.before = marks[1];
        entry.after = marks[2];
    } else if (fields[2] != "waiting") {
        return false;
    }
    entry.added = fields[3].toByteArray();
    entry.removed = fields[4].toByteArray();
    return holdsWholeTable(fields[3]) && holdsWholeTable(fields[4]);
}

struct Decoded {
    QList<JournalEntry> entries;  // every complete entry
    QByteArray damaged;           // the lines that are not, as they stand
    QString damage;               // where the first of them is, for the player
    bool foreign = false;         // no journal at all: kept aside whole
};

Decoded decodeJournal(const QByteArray& bytes)
{
    Decoded out;
    const qsizetype headerEnd = bytes.indexOf('\n');
    if (headerEnd < 0 || QByteArrayView(bytes).first(headerEnd) != kJournalHeader) {
        out.foreign = true;
        return out;
    }
    const auto damaged = [&out](QByteArrayView piece, const QString& where) {
        out.damaged += piece.toByteArray();
        if (out.damage.isEmpty())
            out.damage = where;
    };
    bool ended = false;
    int lineNumber = 1;
    for (qsizetype start = headerEnd + 1; start < bytes.size();) {
        ++lineNumber;
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line(bytes.constData() + start, end - start);
        if (ended) {
            if (!line.isEmpty())
                damaged(QByteArrayView(bytes).sliced(start), QStringLiteral("there is more after its last line"));
            break;
        }
        if (line.startsWith("end ")) {
            ended = true;  // the count adds nothing: each entry vouches for itself
        } else {
            JournalEntry entry;
            if (readEntry(line, entry))
                out.entries.append(std::move(entry));
            else
                damaged(QByteArrayView(bytes).sliced(start, next - start),
                        next == bytes.size() && end == bytes.size()
                            ? QStringLiteral("its last entry is cut short")
                            : QStringLiteral("line %1 is not a whole entry").arg(lineNumber));
        }
        start = next;
    }
    return out;
}

// A free name beside @p path for what is kept aside: "<path>.bad", ".bad.2" ...
QString freeAsideName(const QString& path)
{
    QString aside = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".bad.%1").arg(n);
    return aside;
}

QString said(const QString& journal)
{
    return QStringLiteral("%1, where new high-score rows wait for their table,").arg(nativePath(journal));
}

}  // namespace

// Named by the time of writing first, so they are read in the order their edits were made.
QString Journal::entryFileFor(const QString& id) const
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return path_ + u'.' + QStringLiteral("%1").arg(qint64(now.count()), 20, 10, QChar(u'0')) + u'-' + id
        + QStringLiteral(".entry");
}

QStringList Journal::entryFiles() const
{
    const QFileInfo journal(path_);
    const QDir folder(journal.absolutePath());
    QStringList files;
    for (const QString& name : folder.entryList({journal.fileName() + QStringLiteral(".*.entry")},
                                                QDir::Files | QDir::Hidden, QDir::Name))
        files.append(folder.filePath(name));
    return files;
}

QList<JournalEntry> Journal::entries(bool* damaged) const
{
    // The entry files first: one taken into the journal meanwhile is in the journal read next.
    QList<JournalEntry> loose;
    bool unreadable = false;
    for (const QString& path : entryFiles()) {
        TableFile file;
        if (!readRegularFile(path, file))
            continue;
        Decoded decoded = decodeJournal(file.bytes);
        unreadable = unreadable || decoded.foreign || !decoded.damaged.isEmpty();
        loose.append(std::move(decoded.entries));
    }
    TableFile file;
    Decoded decoded;
    if (readRegularFile(path_, file, kLargestJournal)) {
        decoded = decodeJournal(file.bytes);
        unreadable = unreadable || decoded.foreign || !decoded.damaged.isEmpty() || file.bytes.size() > kLargestJournal;
    }
    QSet<QString> ids;
    for (const JournalEntry& entry : std::as_const(decoded.entries))
        ids.insert(entry.id);
    for (JournalEntry& entry : loose) {
        if (!ids.contains(entry.id))
            decoded.entries.append(std::move(entry));
    }
    if (damaged)
        *damaged = unreadable;
    return decoded.entries;
}

bool Journal::add(const JournalEntry& entry, QString& why)
{
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        why = QStringLiteral("its folder could not be created");
        return false;
    }
    return writeWhole(entryFileFor(entry.id), encodeJournal({entry}), why);
}

bool Journal::update(const std::function<bool(QList<JournalEntry>&)>& change, QString& why)
{
    notice_.clear();
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        why = QStringLiteral("its folder could not be created");
        return false;
    }
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (takeLock(lock, waitMs_, why) != Locking::Taken)
        return false;
    const auto tell = [this](const QString& text) {
        notice_ += (notice_.isEmpty() ? QString() : QStringLiteral("\n\n")) + text;
    };

    // Entry files first, as entries() reads them.
    QList<JournalEntry> loose;
    QStringList taken;
    for (const QString& path : entryFiles()) {
        TableFile file;
        if (!readRegularFile(path, file))
            continue;
        Decoded decoded = decodeJournal(file.bytes);
        if (decoded.foreign || !decoded.damaged.isEmpty()) {
            QString aside;
            if (setAside(path, aside))
                tell(QStringLiteral("A file of waiting high-score rows, %1, could not be read: it is kept as %2.")
                         .arg(nativePath(path), nativePath(aside)));
            continue;
        }
        loose.append(std::move(decoded.entries));
        taken.append(path);
    }

    TableFile file;
    QList<JournalEntry> entries;
    bool rewrite = !taken.isEmpty();
    if (readRegularFile(path_, file, kLargestJournal)) {
        Decoded decoded = file.bytes.size() > kLargestJournal ? Decoded{{}, {}, {}, true} : decodeJournal(file.bytes);
        if (decoded.foreign) {
            // Never written over: what it holds may be rows.
            QString aside;
            if (!setAside(path_, aside)) {
                why = QStringLiteral("it cannot be read, nor set aside");
                return false;
            }
            tell(QStringLiteral("%1 is not a journal this Tarnwick can read: it is kept as %2.")
                     .arg(said(path_), nativePath(aside)));
        } else {
            entries = std::move(decoded.entries);
            if (!decoded.damaged.isEmpty()) {
                // Only the damaged part goes aside; the complete entries stay where they are.
                const QString aside = freeAsideName(path_);
                if (!writeWhole(aside, decoded.damaged, why)) {
                    why = QStringLiteral("a damaged part of it could not be kept aside: %1").arg(why);
                    return false;
                }
                tell(QStringLiteral("A part of %1 could not be read (%2): those %3 bytes are kept in %4. "
                                    "The %5 complete entries in it are kept, and their rows go into their tables.")
                         .arg(said(path_), decoded.damage)
                         .arg(decoded.damaged.size())
                         .arg(nativePath(aside))
                         .arg(entries.size()));
                rewrite = true;
            }
        }
    } else if (file.exists && !file.problem.isEmpty()) {
        why = file.problem;
        return false;
    }
    QSet<QString> ids;
    for (const JournalEntry& entry : std::as_const(entries))
        ids.insert(entry.id);
    for (JournalEntry& entry : loose) {
        if (!ids.contains(entry.id))
            entries.append(std::move(entry));
    }

    const auto write = [this, &entries, &why] {
        if (!entries.isEmpty())
            return writeWhole(path_, encodeJournal(entries), why);
        if (QFile::remove(path_) || !QFileInfo::exists(path_))
            return true;
        why = QStringLiteral("it could not be removed");
        return false;
    };
    // An entry taken in now is never settled by this change (it waits, unmarked), so a kill
    // before its file is gone leaves it in both places, read as one. A file that cannot be
    // removed would come back after its entry was settled: the journal is then not used.
    if ((change(entries) || rewrite) && !write())
        return false;
    for (const QString& path : std::as_const(taken)) {
        if (!QFile::remove(path) && QFileInfo::exists(path)) {
            why = QStringLiteral("the entry %1 beside it could not be removed").arg(nativePath(path));
            return false;
        }
    }
    return true;
}

}  // namespace highscore
