/*
 * Judges from raw bytes whether the log or journal beside a database may be left for SQLite to
 * replay. Both judges check the file's own header, compare its page size with the database's, then
 * walk frames or records under SQLite's checksums in search of page 1, whose application id tells
 * whose data it is. The log's walk keeps the last committed page 1, while the journal's stops at
 * the first one. Reading starts at the device's current position, so it must be open and at its
 * beginning.
 */
#include "walcheck.h"

#include <QIODevice>
#include <QtEndian>

#include <utility>

namespace history {

namespace {

constexpr quint32 kWalMagic = 0x377f0682;  // the low bit: checksums of big-endian words
constexpr quint32 kWalVersion = 3007000;
constexpr int kWalHeader = 32;
constexpr int kFrameHeader = 24;
constexpr char kJournalMagic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
constexpr int kJournalHeader = 28;

// There is no bounds check here: callers make sure of the length before they ask for a word.
quint32 Word(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// Clearing the lowest set bit leaves zero only for a power of two: 4096 & 4095 is 0, but 4608 &
// 4607 is 4096. Zero would pass that test too, so least must be above it.
bool PowerOfTwoIn(quint32 value, quint32 least, quint32 most)
{
    return value >= least && value <= most && (value & (value - 1)) == 0;
}

// The log's running checksum: pairs of 32-bit words, in the byte order its magic names.
struct Checksum {
    quint32 a = 0;
    quint32 b = 0;

    void Add(bool bigEndian, const char* data, qsizetype size)
    {
        const auto word = [bigEndian](const char* at) {
            return bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
        };
        // The second sum takes in the first one just updated, so the order of these two lines
        // matters. From zero, the words 1 and 2 give a = 1, b = 3; then 3 and 4 give a = 7, b =
        // 14. Overflow wraps, as the format expects.
        for (qsizetype i = 0; i + 8 <= size; i += 8) {
            a += word(data + i) + b;
            b += word(data + i + 4) + a;
        }
    }
    // The stored sums are big-endian whichever order the summed words are read in.
    [[nodiscard]] bool Matches(const QByteArray& bytes, qsizetype at) const
    {
        return a == Word(bytes, at) && b == Word(bytes, at + 4);
    }
};

QString PagesWhy(quint32 pageSize, int databasePageSize)
{
    return QStringLiteral("its pages are of %1 bytes, the history's of %2").arg(pageSize).arg(databasePageSize);
}

// Empty when @p page is a first page of a database of @p pageSize marked @p applicationId.
QString FirstPageWhy(const QByteArray& page, quint32 pageSize, quint32 applicationId)
{
    // PageSizeOf() gives 0 for a page that is too short or lacks the database header, so this also
    // ensures that the mark read next is there.
    if (PageSizeOf(page.left(100)) != int(pageSize))
        return QStringLiteral("the first page it holds is no database's");
    // SQLite keeps the application id at byte 68 of the database header, and 0 means none was set.
    const quint32 mark = Word(page, 68);
    if (mark == applicationId)
        return {};
    if (mark == 0)
        return QStringLiteral("the first page it holds is not marked as Tarnwick's");
    return QStringLiteral("the first page it holds is another program's (application_id %1)").arg(qint32(mark));
}

// Beside no file (or an empty one) SQLite deletes a log rather than replay it.
QString NoHistoryWhy()
{
    return QStringLiteral("there is no history for it to go into");
}

}  // namespace

int PageSizeOf(const QByteArray& header)
{
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return 0;
    // Two bytes cannot hold 65536, so the format writes 1 for it. The bytes 10 00 (hex) give 4096.
    const quint32 size = qFromBigEndian<quint16>(header.constData() + 16);
    if (size == 1)
        return 65536;
    return PowerOfTwoIn(size, 512, 32768) ? int(size) : 0;
}

LogVerdict JudgeWal(QIODevice& wal, const QByteArray& header, quint32 applicationId)
{
    const QByteArray head = wal.read(kWalHeader);
    if (head.isEmpty())
        return {};  // SQLite starts an empty log afresh
    if (head.size() < kWalHeader)
        return {false, QStringLiteral("its header is cut short")};
    const quint32 magic = Word(head, 0);
    // The low bit only names the checksum's byte order, so it is masked off and both forms pass.
    if ((magic & ~1u) != kWalMagic)
        return {false, QStringLiteral("it is no write-ahead log")};
    const bool bigEndian = (magic & 1u) != 0;
    const quint32 pageSize = Word(head, 8);
    if (Word(head, 4) != kWalVersion || !PowerOfTwoIn(pageSize, 512, 65536))
        return {false, QStringLiteral("its header is of no known write-ahead log")};
    Checksum sum;
    // The last 8 of the 32 header bytes hold the sum itself and stay out of it. The same object
    // then runs on through the frames, since each frame's checksum continues from the one before.
    sum.Add(bigEndian, head.constData(), 24);
    if (!sum.Matches(head, 24))
        return {false, QStringLiteral("its header is damaged")};
    const int databasePageSize = PageSizeOf(header);
    // A header that gives no page size, such as an empty one, leaves nothing to compare, and the
    // walk goes on.
    if (databasePageSize != 0 && int(pageSize) != databasePageSize)
        return {false, PagesWhy(pageSize, databasePageSize)};

    // Only frames of this log (its salts), whole and in an unbroken chain of checksums, up to the
    // last commit, are replayed: the first page they leave is what the file would become.
    QByteArray firstPage;
    // A page 1 waits here until its transaction commits. If the log ends first, it is dropped and
    // the last committed one stands.
    QByteArray pendingFirstPage;
    bool committed = false;
    for (;;) {
        // The length is tested before the words are read. Frames with other salts are leftovers
        // from before the log was restarted, and page number 0 is never valid, so either ends the
        // walk.
        const QByteArray frame = wal.read(kFrameHeader + qint64(pageSize));
        if (frame.size() < kFrameHeader + qsizetype(pageSize) || Word(frame, 8) != Word(head, 16)
            || Word(frame, 12) != Word(head, 20) || Word(frame, 0) == 0)
            break;
        // Of the frame header only the page number and the commit field are summed; the salts and
        // the sum itself are left out.
        sum.Add(bigEndian, frame.constData(), 8);
        sum.Add(bigEndian, frame.constData() + kFrameHeader, pageSize);
        if (!sum.Matches(frame, 16))
            break;
        if (Word(frame, 0) == 1)
            pendingFirstPage = frame.mid(kFrameHeader);
        // Only a transaction's last frame has a nonzero value here, the database's size in pages
        // after the commit.
        if (Word(frame, 4) != 0) {
            committed = true;
            if (!pendingFirstPage.isEmpty())
                firstPage = std::exchange(pendingFirstPage, QByteArray());
        }
    }
    // A log whose committed frames do not touch page 1 passes on its header and page size alone.
    if (!firstPage.isEmpty()) {
        if (QString why = FirstPageWhy(firstPage, pageSize, applicationId); !why.isEmpty())
            return {false, why};
    }
    // This comes after the mark's check, so another program's log is reported as such even with no
    // database. Without a commit there is nothing to lose, and the log is let be.
    if (committed && header.isEmpty())
        return {false, NoHistoryWhy()};
    return {};
}

LogVerdict JudgeJournal(QIODevice& journal, const QByteArray& header, quint32 applicationId)
{
    const QByteArray head = journal.read(kJournalHeader);
    // SQLite rolls back only a journal that begins with something.
    if (head.isEmpty() || head.at(0) == 0)
        return {};
    if (head.size() < kJournalHeader)
        return {false, QStringLiteral("its header is cut short")};
    if (!head.startsWith(QByteArray(kJournalMagic, 8)))
        return {false, QStringLiteral("it is no rollback journal")};
    const quint32 records = Word(head, 8);
    const quint32 nonce = Word(head, 12);
    const quint32 sectorSize = Word(head, 20);
    const quint32 pageSize = Word(head, 24);
    if (!PowerOfTwoIn(sectorSize, 32, 65536) || !PowerOfTwoIn(pageSize, 512, 65536))
        return {false, QStringLiteral("its header is of no known rollback journal")};
    const int databasePageSize = PageSizeOf(header);
    if (databasePageSize != 0 && int(pageSize) != databasePageSize)
        return {false, PagesWhy(pageSize, databasePageSize)};

    // The records of its first part, each a page as it was before, checked as SQLite checks them.
    const qint64 recordSize = 4 + qint64(pageSize) + 4;
    // A count of all ones means it was never filled in, so it is worked out from the file's size.
    // With sectors of 512 and pages of 4096, a record takes 4104 bytes, and a file of 8720 holds
    // (8720 - 512) / 4104 = 2.
    qint64 count = records;
    if (records == 0xffffffffu)
        count = journal.size() > sectorSize ? (journal.size() - sectorSize) / recordSize : 0;
    // The header fills a whole sector, so records start at the next one. If the seek fails, no
    // record is read and the journal is refused at the end.
    if (!journal.seek(sectorSize))
        count = 0;
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray record = journal.read(recordSize);
        if (record.size() < recordSize || Word(record, 0) == 0)
            break;
        // SQLite sums only every 200th byte, from the page's end down, on top of the nonce. A page
        // of 1024 adds bytes 824, 624, 424, 224 and 24. The 4 skips the page number, and quint8
        // keeps high bytes from counting as negative.
        quint32 sum = nonce;
        for (qint64 at = qint64(pageSize) - 200; at > 0; at -= 200)
            sum += quint8(record.at(4 + at));
        if (sum != Word(record, 4 + pageSize))
            break;
        // The first sound record of page 1 settles the verdict, and later records are not read.
        if (Word(record, 0) == 1) {
            if (QString why = FirstPageWhy(record.mid(4, pageSize), pageSize, applicationId); !why.isEmpty())
                return {false, why};
            if (header.isEmpty())
                return {false, NoHistoryWhy()};
            return {};
        }
    }
    if (header.isEmpty())
        return {false, NoHistoryWhy()};
    return {false, QStringLiteral("it keeps no first page to tell whose it is")};
}

}  // namespace history
