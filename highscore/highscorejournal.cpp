#include "highscorejournal.h"

#include "tablefiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUrl>

#include <cerrno>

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

// The journal's encoding (text):
//     Tarnwick pending rows 1
//     <id> TAB <table, percent-encoded> TAB waiting|applying:<before>:<after> TAB <added> TAB <removed> LF
//     end <number of entries> LF
// where <added> and <removed> are rows in the table's own format, in Base64.
constexpr char kJournalHeader[] = "Tarnwick pending rows 1";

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

bool decodeJournal(const QByteArray& bytes, QList<JournalEntry>& entries)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.value(0) != kJournalHeader)
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith("end "))
            return line.mid(4) == QByteArray::number(entries.size()) && i == lines.size() - 2 && lines.last().isEmpty();
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 5)
            return false;
        JournalEntry entry;
        entry.id = QString::fromUtf8(fields[0]);
        entry.table = QUrl::fromPercentEncoding(fields[1]);
        if (fields[2].startsWith("applying:")) {
            const QList<QByteArray> marks = fields[2].split(':');
            if (marks.size() != 3)
                return false;
            entry.before = marks[1];
            entry.after = marks[2];
        } else if (fields[2] != "waiting") {
            return false;
        }
        entry.added = fields[3];
        entry.removed = fields[4];
        entries.append(std::move(entry));
    }
    return false;
}

}  // namespace

QList<JournalEntry> Journal::entries() const
{
    TableFile file;
    QList<JournalEntry> entries;
    if (readRegularFile(path_, file))
        decodeJournal(file.bytes, entries);
    return entries;
}

bool Journal::update(const std::function<bool(QList<JournalEntry>&)>& change, QString& why)
{
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        why = QStringLiteral("its folder could not be created");
        return false;
    }
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (takeLock(lock, waitMs_, why) != Locking::Taken)
        return false;
    TableFile file;
    QList<JournalEntry> entries;
    if (readRegularFile(path_, file) && !decodeJournal(file.bytes, entries)) {
        // Never written over: what it holds may be rows.
        QString aside;
        entries.clear();
        if (!setAside(path_, aside)) {
            why = QStringLiteral("it cannot be read, nor set aside");
            return false;
        }
    } else if (file.exists && !file.problem.isEmpty()) {
        why = file.problem;
        return false;
    }
    if (!change(entries))
        return true;
    if (entries.isEmpty()) {
        if (QFile::remove(path_) || !QFileInfo::exists(path_))
            return true;
    }
    return writeWhole(path_, encodeJournal(entries), why);
}

}  // namespace highscore
