#include "testsupport.h"
#include "uHighscore.h"

#include <QAccessible>
#include <QApplication>
#include <QAccessibleTableInterface>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeView>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QLockFile>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

HighscoreEdit adding(const QList<HighscoreRow>& rows)
{
    return {rows, {}};
}

QList<HighscoreRow> sorted(QList<HighscoreRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), HighscoreBefore);
    return rows;
}

QList<HighscoreRow> rowsIn(const QString& path)
{
    return HighscoreFormat::Decode(ReadFile(path)).rows;
}

QStringList scores(const QList<HighscoreRow>& rows)
{
    QStringList out;
    for (const HighscoreRow& row : rows)
        out << row.score;
    return out;
}

// Names a player could type, and some they could not.
QList<HighscoreRow> hardRows()
{
    return {
        {"250", "Ann", "HOUSE"},
        {"0", "", ""},
        {"30", "tab\there", "CAT"},
        {"1000", "two\nlines\r\nand CR", "MOUNTAINS"},
        {"100", "back\\slash \\t not a tab", "TABLE"},
        {"60", "\"quoted\" 'name'", "EYES"},
        {"90", "<b>bold</b> &amp; <a href='x'>link</a>", "ABC"},
        {"120", QString::fromUtf8("שלום عليكم"), "RTL"},
        {"150", QString::fromUtf8("Zoë Ærøskøbing 日本語 😀"), "UNICODE"},
        {"210", QString(255, u'W'), "LONG"},
        {"99999999999999999999999", "big", "BIG"},
        {"-5", "negative", ""},
        // Found by the fuzzer: a leading U+FEFF was taken for a byte-order mark and dropped.
        {"7", QStringLiteral("\uFEFFzero-width"), QStringLiteral("\uFEFF")},
    };
}

// A tip as the player reads it: rich text drawn, plain text as it is.
QString TipText(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// One entry of the journal of pending rows as the game writes it: rows added to @p table, none removed.
// @p state is "waiting", or "applying:<before>:<after>" as a save marks it while it writes the table.
QByteArray journalEntry(const QString& id, const QString& table, const QList<HighscoreRow>& added,
                        const QByteArray& state = "waiting")
{
    return id.toUtf8() + '\t' + QUrl::toPercentEncoding(table, "/") + '\t' + state + '\t'
        + HighscoreFormat::Encode(added).toBase64() + '\t' + HighscoreFormat::Encode({}).toBase64() + '\n';
}

QByteArray journalOf(const QByteArray& entries)
{
    return "Tarnwick pending rows 1\n" + entries;
}

// The file of its own beside @p journal that entry @p id waits in until the journal takes it in,
// named as the game names it: the time it was written, then the id.
QString entryFileBeside(const QString& journal, const QString& id)
{
    const qint64 nanoseconds = QDateTime::currentMSecsSinceEpoch() * 1000000;
    return journal + QStringLiteral(".%1-%2.entry").arg(nanoseconds, 20, 10, QChar(u'0')).arg(id);
}

// How the journal marks a table's bytes.
QByteArray fingerprintOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// Files beside @p journal that belong to it (the journal, its entries), without the ones set aside.
QStringList journalFiles(const QString& journal)
{
    const QFileInfo info(journal);
    QStringList files = QDir(info.absolutePath()).entryList({info.fileName() + "*"}, QDir::Files);
    files.removeIf([](const QString& name) { return name.contains(".bad") || name.endsWith(".lock"); });
    return files;
}

}  // namespace

class TestHighscore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }

    // Scores of digits alone are ordered without the locale's comparison: the order must be the one it gives.
    void digitScoresInTheLocalesOrder()
    {
        QStringList scores{QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("9"), QStringLiteral("10"),
                           QStringLiteral("1000"), QStringLiteral("250"), QStringLiteral("30"), QStringLiteral("-5"),
                           QStringLiteral("-50"), QStringLiteral("٣")};
        QRandomGenerator random(34);
        for (int i = 0; i < 300; ++i)
            scores << QString::number(random.bounded(5000)) + (i % 7 == 0 ? QStringLiteral("0") : QString());
        for (const QString& a : scores) {
            for (const QString& b : scores) {
                if (HighscoreBefore({a, {}, {}}, {b, {}, {}}) != (QString::localeAwareCompare(a, b) < 0))
                    QFAIL(qPrintable(QStringLiteral("%1 and %2 are not in the locale's order").arg(a, b)));
            }
        }
    }

    void path_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("high");
        QTest::newRow("no extension") << "/opt/game/tarnwick" << "/opt/game/tarnwick.high";
        QTest::newRow("extension replaced") << "/opt/game/tarnwick.exe" << "/opt/game/tarnwick.high";
        QTest::newRow("dot in a folder") << "/opt/game.d/tarnwick" << "/opt/game.d/tarnwick.high";
        QTest::newRow("last extension only") << "/opt/tarnwick.1.exe" << "/opt/tarnwick.1.high";
    }

    void path()
    {
        QFETCH(QString, executable);
        QFETCH(QString, high);
        QCOMPARE(HighscoreStore::HighscorePathFor(executable), high);
    }

    void pathForLanguage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("table") << "/opt/game/tarnwick.high" << "de" << "/opt/game/tarnwick-de.high";
        QTest::newRow("journal") << "/home/a/.local/share/tarnwick.pending" << "sv"
                                 << "/home/a/.local/share/tarnwick-sv.pending";
        QTest::newRow("dot in a folder") << "/opt/game.d/tarnwick.high" << "fr" << "/opt/game.d/tarnwick-fr.high";
        QTest::newRow("English keeps the path") << "/opt/game/tarnwick.high" << "en" << "/opt/game/tarnwick.high";
        QTest::newRow("no path stays none") << "" << "de" << "";
    }

    void pathForLanguage()
    {
        QFETCH(QString, path);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(HighscoreStore::PathForLanguage(path, id), expected);
    }

    void besideTheExecutable()
    {
        QCOMPARE(QFileInfo(HighscoreStore::BesideExecutable()).fileName(), QStringLiteral("test_highscore.high"));
        QCOMPARE(QFileInfo(HighscoreStore::BesideExecutable()).dir(), QDir(QCoreApplication::applicationDirPath()));
    }

    void roundTrip()
    {
        const QList<HighscoreRow> rows = hardRows();
        const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(HighscoreFormat::Encode(rows));
        QCOMPARE(decoded.error, QString());
        QCOMPARE(decoded.rows, rows);
        QVERIFY(HighscoreFormat::Decode(HighscoreFormat::Encode({})).rows.isEmpty());
        QCOMPARE(HighscoreFormat::Decode(HighscoreFormat::Encode({})).error, QString());
    }

    void encoding()
    {
        QCOMPARE(HighscoreFormat::Encode({{"30", "a\tb\\", "CAT"}}),
                 QByteArray("Tarnwick high scores 1\n30\ta\\tb\\\\\tCAT\nend 1\n"));
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rowsKept");
        QTest::addColumn<QString>("error");
        const QByteArray head = "Tarnwick high scores 1\n";
        QTest::newRow("empty") << QByteArray() << 0 << "empty";
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe\x13garbage\n\x01", 13) << 0 << "not a Tarnwick";
        QTest::newRow("another version") << QByteArray("Tarnwick high scores 2\nend 0\n") << 0 << "format";
        QTest::newRow("header only") << head << 0 << "ends early";
        QTest::newRow("cut mid-row") << head + "250\tAnn\tHOUSE\n30\tBo\tCA" << 1 << "ends early";
        QTest::newRow("cut before the count") << head + "250\tAnn\tHOUSE\nen" << 1 << "ends early";
        QTest::newRow("wrong count") << head + "250\tAnn\tHOUSE\nend 2\n" << 1 << "count";
        QTest::newRow("count not a number") << head + "end x\n" << 0 << "count";
        // Found by the fuzzer: a count with a blank before it passed as whole.
        QTest::newRow("count with a blank") << head + "end \t0\n" << 0 << "count";
        QTest::newRow("count with a sign") << head + "end +0\n" << 0 << "count";
        QTest::newRow("score not a number") << head + "250\tAnn\tHOUSE\nabc\tBo\tCAT\nend 2\n" << 1 << "score";
        QTest::newRow("empty score") << head + "\tBo\tCAT\nend 1\n" << 0 << "score";
        QTest::newRow("two fields") << head + "250\tAnn\nend 1\n" << 0 << "three fields";
        QTest::newRow("four fields") << head + "250\tAnn\tHOUSE\tx\nend 1\n" << 0 << "three fields";
        QTest::newRow("unknown escape") << head + "250\tA\\qn\tHOUSE\nend 1\n" << 0 << "three fields";
        QTest::newRow("escape at the end") << head + "250\tAnn\\\tHOUSE\nend 1\n" << 0 << "three fields";
        QTest::newRow("invalid UTF-8") << head + "250\tA\xc3\x28\tHOUSE\nend 1\n" << 0 << "UTF-8";
        QTest::newRow("more after the end") << head + "end 0\nextra\n" << 0 << "more after";
    }

    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rowsKept);
        QFETCH(QString, error);
        const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(bytes);
        QVERIFY2(decoded.error.contains(error), qPrintable(decoded.error));
        QCOMPARE(decoded.rows.size(), rowsKept);
    }

    // Fault guarded: a table that an editor converted to CR LF or gave a byte-order mark lost every row.
    void editedByATextEditor_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray lf = HighscoreFormat::Encode(hardRows());
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        const QByteArray bom = "\xEF\xBB\xBF";
        QTest::newRow("LF, as written") << lf;
        QTest::newRow("CR LF") << crlf;
        QTest::newRow("byte-order mark") << bom + lf;
        QTest::newRow("byte-order mark and CR LF") << bom + crlf;
        QTest::newRow("no final line end") << lf.chopped(1);
        QTest::newRow("CR LF, no final line end") << crlf.chopped(2);
        QTest::newRow("trailing blank lines") << lf + "\n\n";
        QTest::newRow("CR LF, trailing blank lines") << crlf + "\r\n\r\n";
    }

    void editedByATextEditor()
    {
        QFETCH(QByteArray, bytes);
        const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(bytes);
        QCOMPARE(decoded.error, QString());
        QCOMPARE(decoded.rows, hardRows());
    }

    void errorsNameTheLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray head = "Tarnwick high scores 1\r\n250\tAnn\tHOUSE\r\n";
        QTest::newRow("a bad row") << head + "30\tBo\r\nend 2\r\n" << "line 3 is not a row of three fields";
        QTest::newRow("a bad count") << head + "end 7\r\n" << "line 3: its row count";
        QTest::newRow("text after the end") << head + "end 1\r\n\r\nmore\r\n" << "last line, line 3";
    }

    void errorsNameTheLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString found = HighscoreFormat::Decode(bytes).error;
        QVERIFY2(found.contains(error), qPrintable(found));
    }

    void manyRows()
    {
        QList<HighscoreRow> rows;
        for (int i = 0; i < 100000; ++i)
            rows.append({QString::number(i), QStringLiteral("player %1").arg(i), QStringLiteral("WORD")});
        const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(HighscoreFormat::Encode(rows));
        QCOMPARE(decoded.error, QString());
        QCOMPARE(decoded.rows.size(), 100000);
        QCOMPARE(decoded.rows.last(), rows.last());
    }

    // A save copies the lines of the rows a table kept; what it writes must be what encoding it whole gives.
    void encodingAnEditedTable_data()
    {
        QTest::addColumn<QList<HighscoreRow>>("earlier");
        QTest::addColumn<QList<HighscoreRow>>("rows");
        QList<HighscoreRow> table;
        for (int i = 0; i < 40; ++i)
            table.append({QString::number(100 + i * 10), QStringLiteral("player %1").arg(i % 7), QStringLiteral("WORD")});
        table.append(hardRows());
        table = sorted(table);
        const auto with = [&table](qsizetype at, const QList<HighscoreRow>& added) {
            QList<HighscoreRow> rows = table;
            for (const HighscoreRow& row : added)
                rows.insert(at++, row);
            return rows;
        };
        const auto without = [&table](qsizetype from, qsizetype count) {
            QList<HighscoreRow> rows = table;
            rows.remove(from, count);
            return rows;
        };
        const HighscoreRow fresh{"555", "Zoë\ttab", "NEW"};
        QTest::newRow("nothing changed") << table << table;
        QTest::newRow("a row first") << table << with(0, {fresh});
        QTest::newRow("a row in the middle") << table << with(20, {fresh});
        QTest::newRow("a row last") << table << with(table.size(), {fresh});
        QTest::newRow("a row the table has already") << table << with(5, {table[5]});
        QTest::newRow("rows here and there") << table << [&] {
            QList<HighscoreRow> rows = with(30, {fresh, fresh});
            rows.insert(3, hardRows()[8]);
            return rows;
        }();
        QTest::newRow("a row gone") << table << without(10, 1);
        QTest::newRow("the first rows gone") << table << without(0, 3);
        QTest::newRow("more rows gone than are looked past") << table << without(4, 25);
        QTest::newRow("every row gone") << table << QList<HighscoreRow>();
        QTest::newRow("rows gone and one added") << table << [&] {
            QList<HighscoreRow> rows = without(12, 2);
            rows.insert(12, fresh);
            return rows;
        }();
        QTest::newRow("in another order") << table << [&] {
            QList<HighscoreRow> rows = table;
            std::reverse(rows.begin(), rows.end());
            return rows;
        }();
        QTest::newRow("an empty table") << QList<HighscoreRow>() << QList<HighscoreRow>{fresh, hardRows()[3]};
    }

    void encodingAnEditedTable()
    {
        QFETCH(QList<HighscoreRow>, earlier);
        QFETCH(QList<HighscoreRow>, rows);
        const QByteArray whole = HighscoreFormat::Encode(rows);
        const QByteArray earlierBytes = HighscoreFormat::Encode(earlier);
        QVERIFY(HighscoreFormat::IsEncoding(earlierBytes, earlier.size()));
        QCOMPARE(HighscoreFormat::Encode(rows, earlier, earlierBytes), whole);
        // Bytes cut short are never read past their end.
        QCOMPARE(HighscoreFormat::Encode(rows, earlier, earlierBytes.left(earlierBytes.size() / 2)), whole);
        QCOMPARE(HighscoreFormat::Encode(rows, earlier, QByteArray()), whole);
    }

    // Only bytes Encode would write are copied from: what an editor changes is written anew.
    void isEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("encoding");
        const QByteArray lf = HighscoreFormat::Encode(hardRows());
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        QTest::newRow("as written") << lf << true;
        QTest::newRow("CR LF") << crlf << false;
        QByteArray oneCrLf = lf;
        oneCrLf.insert(oneCrLf.indexOf('\n', oneCrLf.indexOf('\n') + 1), '\r');
        QTest::newRow("one row ending CR LF") << oneCrLf << false;
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + lf << false;
        QTest::newRow("trailing blank lines") << lf + "\n" << false;
        QTest::newRow("a count with a leading zero")
            << lf.left(lf.lastIndexOf("end ")) + "end 0" + QByteArray::number(hardRows().size()) + "\n" << false;
    }

    void isEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, encoding);
        const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(bytes);
        QCOMPARE(decoded.error, QString());
        QCOMPARE(HighscoreFormat::IsEncoding(bytes, decoded.rows.size()), encoding);
    }

    // Fault guarded: a store that remembers the table it wrote must read it again once anyone changed it.
    void aTableChangedBetweenSavesIsReadAgain_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("a name changed in place") << QByteArray("\tAnn\t") << QByteArray("\tBob\t");
        QTest::newRow("made CR LF") << QByteArray("\n") << QByteArray("\r\n");
        QTest::newRow("a row more") << QByteArray("end 2\n") << QByteArray("77\tEve\tEDIT\nend 3\n");
    }

    void aTableChangedBetweenSavesIsReadAgain()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        HighscoreStore store(path, {});
        QCOMPARE(store.load().problem, QString());
        QCOMPARE(store.save(adding({{"250", "Ann", "HOUSE"}, {"30", "Bo", "CAT"}})), QString());
        QByteArray edited = ReadFile(path);
        const QByteArray earlier = edited;
        edited.replace(from, to);
        QVERIFY(edited != earlier);
        WriteFile(path, edited);
        QList<HighscoreRow> expected = HighscoreFormat::Decode(edited).rows;
        QCOMPARE(expected.size() >= 2, true);
        QCOMPARE(store.save(adding({{"1000", "Cy", "MOUNTAINS"}})), QString());
        expected.append({"1000", "Cy", "MOUNTAINS"});
        QCOMPARE(rowsIn(path), sorted(expected));
        QCOMPARE(ReadFile(path), HighscoreFormat::Encode(sorted(expected)));
        // And what the window reads next is the file, not what the store wrote before.
        QCOMPARE(store.load().rows, sorted(expected));
    }

    void storeRoundTrip()
    {
        QTemporaryDir dir;
        HighscoreStore store(dir.filePath("t.high"), dir.filePath("user/t.high"));
        QVERIFY(store.load().rows.isEmpty());
        QCOMPARE(store.load().problem, QString());
        QCOMPARE(store.save(adding(hardRows())), QString());
        const HighscoreStore::Loaded loaded = HighscoreStore(dir.filePath("t.high"), dir.filePath("user/t.high")).load();
        QCOMPARE(loaded.problem, QString());
        QCOMPARE(loaded.rows, sorted(hardRows()));
        QVERIFY(!QFileInfo::exists(dir.filePath("user/t.high")));  // the per-user copy only when needed
    }

    // Fault guarded: overwriting a file that could not be read loses every score in it.
    void damagedFileIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const QByteArray damaged = HighscoreFormat::Encode({{"250", "Ann", "HOUSE"}}).left(40);
        WriteFile(path, damaged);
        HighscoreStore store(path, dir.filePath("user/t.high"));
        const HighscoreStore::Loaded loaded = store.load();
        QVERIFY(loaded.problem.contains(QDir::toNativeSeparators(path)));
        QCOMPARE(store.save(adding({{"30", "Bo", "CAT"}})), QString());
        QCOMPARE(ReadFile(path + ".bad"), damaged);
        // The rows that could be read stay in the table.
        QCOMPARE(rowsIn(path), (QList<HighscoreRow>{{"250", "Ann", "HOUSE"}, {"30", "Bo", "CAT"}}));

        // A second damaged file goes beside the first, never over it.
        WriteFile(path, "junk");
        HighscoreStore again(path, dir.filePath("user/t.high"));
        QVERIFY(!again.load().problem.isEmpty());
        QCOMPARE(again.save(adding({{"60", "Cy", "CATS"}})), QString());
        QCOMPARE(ReadFile(path + ".bad"), damaged);
        QCOMPARE(ReadFile(path + ".bad.2"), QByteArray("junk"));
    }

    void goodFileIsNotSetAside()
    {
        QTemporaryDir dir;
        HighscoreStore store(dir.filePath("t.high"), dir.filePath("user/t.high"));
        QCOMPARE(store.save(adding({{"30", "Bo", "CAT"}})), QString());
        store.load();
        QCOMPARE(store.save(adding({{"60", "Bo", "CATS"}})), QString());
        QVERIFY(!QFileInfo::exists(dir.filePath("t.high.bad")));
    }

    // Fault guarded: a store that forgot it had set the damaged file aside would move every later good table away.
    void damagedFileIsSetAsideOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        WriteFile(path, "damaged");
        HighscoreStore store(path, QString());
        QVERIFY(!store.load().problem.isEmpty());
        QCOMPARE(store.save(adding({{"30", "Bo", "CAT"}})), QString());
        QCOMPARE(store.save(adding({{"60", "Cy", "CATS"}})), QString());
        QCOMPARE(ReadFile(path + ".bad"), QByteArray("damaged"));
        QVERIFY(!QFileInfo::exists(path + ".bad.2"));
        QCOMPARE(rowsIn(path).size(), 2);
    }

    // Fault guarded: a save that rewrote the file in place would leave a half-written table after a crash.
    void savingReplacesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        HighscoreStore store(path, QString(), 5000, dir.filePath("pending"));
        QCOMPARE(store.save(adding({{"30", "Bo", "CAT"}})), QString());
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        // Held open, the old file keeps its inode and number for as long as this test looks.
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(store.save(adding({{"60", "Cy", "CATS"}})), QString());
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QVERIFY(after.st_ino != before.st_ino);
        QCOMPARE(old.readAll(), HighscoreFormat::Encode({{"30", "Bo", "CAT"}}));
        QCOMPARE(rowsIn(path).size(), 2);
    }

    // Fault guarded: the temporary file of a copy killed mid-save stayed beside the table for good.
    void leftoverTemporariesAreCleared()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const QByteArray table = HighscoreFormat::Encode({{"250", "Ann", "HOUSE"}});
        struct Left {
            const char* name;
            QByteArray bytes;
            bool old;
            bool cleared;
        };
        const QList<Left> files = {
            {"t.high.qoNyRk", table.left(30), true, true},  // cut short by a kill
            {"t.high.Q2xYz9", {}, true, true},              // killed before it wrote anything
            {"t.high.Ab3dEf", table, false, false},         // maybe another copy's save under way
            {"t.high.backup", table, true, false},          // a word: the player's own copy
            {"t.high.Notes1", "my notes", true, false},     // not a table
            {"t.high.bad", "damaged", true, false},
            {"t.high.bad.2", "damaged", true, false},
            {"t.high.lock.x", {}, true, false},
        };
        for (const Left& file : files) {
            WriteFile(dir.filePath(file.name), file.bytes);
            if (file.old) {
                QFile f(dir.filePath(file.name));
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
            }
        }
        HighscoreStore store(path, QString(), 5000, dir.filePath("pending"));
        QCOMPARE(store.save(adding({{"30", "Bo", "CAT"}})), QString());
        for (const Left& file : files)
            QVERIFY2(QFileInfo::exists(dir.filePath(file.name)) != file.cleared, file.name);
        QCOMPARE(rowsIn(path).size(), 1);
    }

    // Fault guarded: a table shared by hard links, killed while rewritten in place, would stay cut short.
    void anInterruptedRewriteIsUndone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const QString other = dir.filePath("other.high");
        const QByteArray whole = HighscoreFormat::Encode({{"250", "Ann", "HOUSE"}, {"30", "Cy", "CAT"}});
        WriteFile(path, whole.left(whole.size() - 9));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        WriteFile(path + ".rewriting", whole);
        HighscoreStore store(path, QString(), 5000, dir.filePath("pending"));
        QCOMPARE(store.save(adding({{"60", "Bo", "CATS"}})), QString());
        QCOMPARE(rowsIn(other).size(), 3);
        QCOMPARE(ReadFile(other), ReadFile(path));
        QVERIFY(!QFileInfo::exists(path + ".rewriting"));
        QVERIFY(!QFileInfo::exists(path + ".bad"));
    }

    void aSharedTableGetsShorter_data()
    {
        QTest::addColumn<bool>("clear");  // else a save that removes rows
        QTest::newRow("Clear") << true;
        QTest::newRow("a save after rows were removed") << false;
    }

    // Fault guarded: the in-place rewrite of a table shared by hard links wrote the shorter table but
    // did not cut the file to its length; the old last rows stayed behind the new end, read as damage.
    void aSharedTableGetsShorter()
    {
        QFETCH(bool, clear);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const QString other = dir.filePath("other/t.high");
        const QList<HighscoreRow> rows = sorted(hardRows());
        WriteFile(path, HighscoreFormat::Encode(rows));
        QVERIFY(QDir().mkpath(dir.filePath("other")));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        const QString journal = dir.filePath("pending");
        HighscoreStore store(path, QString(), 5000, journal);
        QList<HighscoreRow> expected;
        if (clear) {
            TfrmHighscore table(store, nullptr);
            QTest::mouseClick(table.findChild<QPushButton*>("Button1"), Qt::LeftButton);
            QTest::mouseClick(table.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        } else {
            const HighscoreRow added{"5", "Eve", "CAT"};
            QCOMPARE(store.save({{added}, rows.mid(0, 4)}), QString());
            expected = sorted(rows.mid(4) + QList<HighscoreRow>{added});
        }
        QCOMPARE(ReadFile(path), HighscoreFormat::Encode(expected));
        QCOMPARE(ReadFile(other), ReadFile(path));
        struct stat one {};
        struct stat two {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &one), 0);
        QCOMPARE(::stat(QFile::encodeName(other).constData(), &two), 0);
        QCOMPARE(one.st_ino, two.st_ino);
        QCOMPARE(one.st_nlink, nlink_t(2));
        // The next showing, under either name, says nothing of damage.
        for (const QString& name : {path, other}) {
            HighscoreStore next(name, QString(), 5000, journal);
            const HighscoreStore::Loaded loaded = next.load();
            QCOMPARE(loaded.problem, QString());
            QCOMPARE(loaded.rows, expected);
        }
        QVERIFY(!QFileInfo::exists(path + ".rewriting"));
        QVERIFY(!QFileInfo::exists(path + ".bad") && !QFileInfo::exists(other + ".bad"));
    }

    // Fault guarded: a rewrite in place of a shared table that failed part way (a full disk) put
    // the old table back over the longer, half-written new one without cutting it to its length.
    void aFailedRewriteRestoresTheOldLength()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const QString other = dir.filePath("other.high");
        QList<HighscoreRow> rows;
        for (int i = 0; i < 60; ++i)
            rows.append({QString::number(i), QStringLiteral("player %1").arg(i), "WORD"});
        rows = sorted(rows);
        const QByteArray old = HighscoreFormat::Encode(rows);
        WriteFile(path, old);
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        const HighscoreRow added{"70", QString(400, u'N'), "LONG"};
        HighscoreStore store(path, QString(), 5000, dir.filePath("pending"));
        QString message;
        {
            // Writes past the limit fail as on a full disk; the journal and the old copy fit below it.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit saved {};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            const rlimit limited{rlim_t(old.size() + 200), saved.rlim_max};
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
            message = store.save({{added}, {}});
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        }
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QCOMPARE(QFileInfo(path).size(), qint64(old.size()));
        QCOMPARE(ReadFile(path), old);
        QCOMPARE(ReadFile(other), old);
        QVERIFY(!QFileInfo::exists(path + ".rewriting"));
        // The row waits, and goes in once the disk takes it.
        QVERIFY(store.hasJournalled());
        QCOMPARE(store.save({}), QString());
        QCOMPARE(HighscoreFormat::Decode(ReadFile(other)).rows, sorted(rows + QList<HighscoreRow>{added}));
    }

    void damagedJournals_data()
    {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QByteArray>("setAside");  // what must be kept aside, as it stood
        QTest::addColumn<QList<HighscoreRow>>("arrive");
        const QString table = QStringLiteral("TABLE");  // the test's table, put in when run
        const QList<HighscoreRow> one{{"30", "Bo", "CAT"}};
        const QList<HighscoreRow> two{{"60", "Cy", "CATS"}};
        const QList<HighscoreRow> three{{"90", "Di", "DOGS"}};
        const QByteArray a = journalEntry("1-a", table, one);
        const QByteArray b = journalEntry("1-b", table, two);
        const QByteArray c = journalEntry("1-c", table, three);
        QTest::newRow("complete") << journalOf(a + b + "end 2\n") << QByteArray() << one + two;
        QTest::newRow("cut in the last entry") << journalOf(a + b.left(60)) << b.left(60) << one;
        QTest::newRow("cut in the middle") << journalOf(a + b.left(60) + '\n' + c + "end 3\n") << b.left(60) + '\n'
                                           << one + three;
        QTest::newRow("end line missing") << journalOf(a + b) << QByteArray() << one + two;
        QTest::newRow("last line end missing") << journalOf(a + b.chopped(1)) << QByteArray() << one + two;
        QTest::newRow("more after the end") << journalOf(a + "end 1\nnoise\n") << QByteArray("noise\n") << one;
    }

    // Fault guarded: a journal with one entry cut short went whole into tarnwick.pending.bad at the
    // next save, its complete entries with it, and nothing was said.
    void damagedJournals()
    {
        QFETCH(QByteArray, journal);
        QFETCH(QByteArray, setAside);
        QFETCH(QList<HighscoreRow>, arrive);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const QString pending = dir.filePath("user/t.pending");
        WriteFile(path, HighscoreFormat::Encode({}));
        WriteFile(pending, journal.replace("TABLE", QUrl::toPercentEncoding(path, "/")));
        setAside.replace("TABLE", QUrl::toPercentEncoding(path, "/"));
        HighscoreStore store(path, QString(), 1000, pending);
        const HighscoreRow mine{"120", "Me", "MINE"};
        const QString message = store.save({{mine}, {}});
        QCOMPARE(rowsIn(path), sorted(arrive + QList<HighscoreRow>{mine}));
        QCOMPARE(journalFiles(pending), QStringList());
        if (setAside.isEmpty()) {
            QVERIFY(!QFileInfo::exists(pending + ".bad"));
            QVERIFY2(!message.contains(".bad"), qPrintable(message));
        } else {
            QCOMPARE(ReadFile(pending + ".bad"), setAside);
            QVERIFY2(message.contains(QDir::toNativeSeparators(pending + ".bad")), qPrintable(message));
            QCOMPARE(store.lastTone(), HighscoreStore::Tone::Warning);
        }
    }

    // Fault guarded: with the table's lock held the table showed the good row of a damaged journal;
    // once the lock was let go, the row went with the damaged part into the .bad copy.
    void aDamagedJournalWhileTheTableIsLocked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const QString pending = dir.filePath("user/t.pending");
        const HighscoreRow good{"30", "Bo", "CAT"};
        const QByteArray cut = journalEntry("1-b", path, {{"60", "Cy", "CATS"}}).left(60);
        WriteFile(pending, journalOf(journalEntry("1-a", path, {good}) + cut));
        {
            QLockFile held(path + ".lock");
            QVERIFY(held.tryLock(0));
            HighscoreStore store(path, QString(), 100, pending);
            const HighscoreStore::Loaded loaded = store.load();
            QCOMPARE(loaded.rows, QList<HighscoreRow>{good});
            // Told at this showing, not at some later one.
            QVERIFY2(loaded.problem.contains(QDir::toNativeSeparators(pending + ".bad")), qPrintable(loaded.problem));
            QCOMPARE(loaded.tone, HighscoreStore::Tone::Warning);
            QCOMPARE(ReadFile(pending + ".bad"), cut);
        }
        HighscoreStore next(path, QString(), 100, pending);
        const HighscoreStore::Loaded loaded = next.load();
        QCOMPARE(loaded.rows, QList<HighscoreRow>{good});
        QCOMPARE(rowsIn(path), QList<HighscoreRow>{good});
        QCOMPARE(journalFiles(pending), QStringList());
    }

    // A journal as large as one that piled up for years: every entry is read and arrives.
    void aHugeJournalIsReadWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const QString pending = dir.filePath("user/t.pending");
        const int count = 200000;
        QByteArray entries;
        entries.reserve(qsizetype(count) * 200);
        QList<HighscoreRow> rows;
        for (int i = 0; i < count; ++i) {
            rows.append({QString::number(i), QStringLiteral("p%1").arg(i), "WORD"});
            entries += journalEntry(QStringLiteral("1-%1").arg(i), path, {rows.last()});
        }
        const QByteArray journal = journalOf(entries + "end " + QByteArray::number(count) + '\n');
        QVERIFY(journal.size() > HighscoreStore::kLargestFile);
        WriteFile(pending, journal);
        HighscoreStore store(path, QString(), 1000, pending);
        QElapsedTimer took;
        took.start();
        const HighscoreStore::Loaded loaded = store.load();
        qInfo("a journal of %d entries, %lld bytes: read, put in and cleared in %lld ms", count,
              qint64(journal.size()), took.elapsed());
        QCOMPARE(loaded.rows.size(), count);
        QCOMPARE(rowsIn(path).size(), count);
        QCOMPARE(journalFiles(pending), QStringList());
        QVERIFY(!QFileInfo::exists(pending + ".bad"));
    }

    // Fault guarded: a link at the table's path to a file that is not a table had its target set aside
    // as target.bad and replaced by a one-row table, and the warning named the link.
    void aLinkToSomethingElseIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("game/t.high");
        const QString target = dir.filePath("elsewhere/services");
        const QString pending = dir.filePath("user/t.pending");
        const QString perUser = dir.filePath("user/t.high");
        const QByteArray foreign = "# Network services\nftp 21/tcp\nssh 22/tcp\n";
        WriteFile(target, foreign);
        QVERIFY(QDir().mkpath(dir.filePath("game")));
        QVERIFY(QFile::link(target, path));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &before), 0);

        HighscoreStore store(path, perUser, 100, pending);
        const HighscoreStore::Loaded loaded = store.load();
        for (const QString& said : {QDir::toNativeSeparators(target), QStringLiteral("symbolic link"),
                                    QStringLiteral("left exactly as it is"), QDir::toNativeSeparators(pending)})
            QVERIFY2(loaded.problem.contains(said), qPrintable(loaded.problem));
        QVERIFY2(!loaded.problem.contains(".bad"), qPrintable(loaded.problem));
        QCOMPARE(loaded.tone, HighscoreStore::Tone::Warning);
        const HighscoreRow row{"30", "Bo", "CAT"};
        const QString message = store.save({{row}, {}});
        QVERIFY2(message.contains(QDir::toNativeSeparators(target)) && message.contains(QDir::toNativeSeparators(pending)),
                 qPrintable(message));
        QCOMPARE(store.lastTone(), HighscoreStore::Tone::Warning);

        // The target exactly as it was: same file, same bytes, nothing beside it; the link still a link.
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(ReadFile(target), foreign);
        QCOMPARE(QDir(dir.filePath("elsewhere")).entryList(QDir::Files | QDir::Hidden), QStringList{"services"});
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(!QFileInfo::exists(perUser));
        // The row waits, shown, and arrives once the link names a table.
        QVERIFY(store.hasJournalled());
        QVERIFY(store.load().rows.contains(row));
        QVERIFY(QFile::remove(path));
        QCOMPARE(store.save({}), QString());
        QCOMPARE(rowsIn(path), QList<HighscoreRow>{row});
        QCOMPARE(ReadFile(target), foreign);
    }

    void rowsForATableNoLongerThere_data()
    {
        QTest::addColumn<bool>("clear");  // else a game is saved
        QTest::newRow("the next game saved") << false;
        QTest::newRow("the table cleared") << true;
    }

    // Fault guarded: rows journalled for a table whose folder was then moved stayed in the journal for good.
    void rowsForATableNoLongerThere()
    {
        QFETCH(bool, clear);
        QTemporaryDir dir;
        const QString old = dir.filePath("old/t.high");
        const QString path = dir.filePath("new/t.high");
        const QString pending = dir.filePath("user/t.pending");
        const HighscoreRow waiting{"30", "Bo", "CAT"};
        QVERIFY(QDir().mkpath(dir.filePath("old")));
        {
            HighscoreStore quitting(old, QString(), 100, pending);
            QVERIFY(quitting.keep({{waiting}, {}}));
        }
        QVERIFY(QDir().rename(dir.filePath("old"), dir.filePath("moved")));
        WriteFile(path, HighscoreFormat::Encode({}));

        HighscoreStore store(path, QString(), 100, pending);
        const HighscoreStore::Loaded loaded = store.load();
        QVERIFY2(loaded.problem.contains(QStringLiteral("for a table at %1 that is no longer there")
                                             .arg(QDir::toNativeSeparators(old)))
                     && loaded.problem.contains(QDir::toNativeSeparators(pending)),
                 qPrintable(loaded.problem));
        QCOMPARE(loaded.rows, QList<HighscoreRow>{waiting});
        QVERIFY(!journalFiles(pending).isEmpty());  // a look alone moves nothing
        QVERIFY(store.load().problem.isEmpty());     // told once

        if (clear) {
            TfrmHighscore table(store, nullptr);
            QCOMPARE(table.rows(), QList<HighscoreRow>{waiting});
            QTest::mouseClick(table.findChild<QPushButton*>("Button1"), Qt::LeftButton);
            QTest::mouseClick(table.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            QCOMPARE(rowsIn(path), QList<HighscoreRow>());
        } else {
            const HighscoreRow mine{"60", "Me", "MINE"};
            const QString message = store.save({{mine}, {}});
            QVERIFY2(message.contains("no longer there") && message.contains("now in"), qPrintable(message));
            QCOMPARE(store.lastTone(), HighscoreStore::Tone::Information);
            QCOMPARE(rowsIn(path), sorted({waiting, mine}));
        }
        QCOMPARE(journalFiles(pending), QStringList());
    }

    void rowsTakenInFromEntryFilesAreKept_data()
    {
        QTest::addColumn<QString>("how");  // what takes the entry file in, with nothing else to change
        QTest::newRow("a save whose own row another copy put in") << "save";
        QTest::newRow("a look that sets a damaged entry file aside") << "look";
    }

    // Fault guarded: a journal update that took an entry file in and changed nothing else removed the
    // file without writing the journal, and the rows waiting in it were gone.
    void rowsTakenInFromEntryFilesAreKept()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString journal = dir.filePath("user/t.pending");
        const HighscoreRow waiting{"30", "Bo", "CAT"};
        QString target;  // the table the waiting row is for
        if (how == u"save") {
            // Two games in other folders, one journal: the player's.
            const QString mine = dir.filePath("one/t.high");
            target = dir.filePath("two/t.high");
            WriteFile(mine, HighscoreFormat::Encode({}));
            WriteFile(target, HighscoreFormat::Encode({}));
            HighscoreStore store(mine, QString(), 100, journal);
            const HighscoreRow own{"60", "Cy", "CATS"};
            {
                QLockFile held(mine + ".lock");
                QVERIFY(held.tryLock(0));
                QVERIFY(!store.save(adding({own})).isEmpty());
            }
            QVERIFY(store.hasJournalled());
            HighscoreStore(mine, QString(), 100, journal).load();  // another copy of that game puts it in
            QCOMPARE(rowsIn(mine), QList<HighscoreRow>{own});
            {
                HighscoreStore quitting(target, QString(), 100, journal);
                QVERIFY(quitting.keep(adding({waiting})));
            }
            QCOMPARE(store.save({}), QString());
            QCOMPARE(rowsIn(mine), QList<HighscoreRow>{own});
        } else {
            target = dir.filePath("t.high");
            WriteFile(target, HighscoreFormat::Encode({}));
            {
                HighscoreStore quitting(target, QString(), 100, journal);
                QVERIFY(quitting.keep(adding({waiting})));
            }
            const QString cut = entryFileBeside(journal, "1-cut");
            WriteFile(cut, journalOf(journalEntry("1-cut", target, {{"90", "Di", "DOGS"}})).left(60));
            HighscoreStore store(target, QString(), 100, journal);
            const HighscoreStore::Loaded loaded = store.load();
            QVERIFY2(loaded.problem.contains(QDir::toNativeSeparators(cut + ".bad")), qPrintable(loaded.problem));
            QCOMPARE(loaded.rows, QList<HighscoreRow>{waiting});
        }
        HighscoreStore next(target, QString(), 100, journal);
        QCOMPARE(next.load().rows, QList<HighscoreRow>{waiting});
        QCOMPARE(rowsIn(target), QList<HighscoreRow>{waiting});
        QCOMPARE(journalFiles(journal), QStringList());
    }

    void aRowInTheJournalAndInItsEntryFileArrivesOnce_data()
    {
        QTest::addColumn<bool>("marked");  // the journal's copy marked as a save writing the table marks it
        QTest::addColumn<QString>("how");  // what comes next: "look", "locked look" or "save"
        for (const bool marked : {false, true}) {
            const char* state = marked ? "marked" : "waiting";
            QTest::addRow("%s, the next look", state) << marked << "look";
            QTest::addRow("%s, a look while the table is locked", state) << marked << "locked look";
            QTest::addRow("%s, the next save", state) << marked << "save";
        }
    }

    // A copy killed after it wrote an entry into the journal and before it removed the entry's own
    // file leaves the entry in both; built by hand here.
    // Fault guarded: the entry was read from both places and its row went into the table twice.
    void aRowInTheJournalAndInItsEntryFileArrivesOnce()
    {
        QFETCH(bool, marked);
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const QString journal = dir.filePath("user/t.pending");
        const HighscoreRow old{"250", "Ann", "HOUSE"};
        const HighscoreRow row{"30", "Bo", "CAT"};
        QList<HighscoreRow> expected = sorted({old, row});
        const QByteArray table = HighscoreFormat::Encode({old});
        WriteFile(path, table);
        const QString id = "999999999-x";  // a copy that has ended
        const QByteArray state = marked
            ? "applying:" + fingerprintOf(table) + ':' + fingerprintOf(HighscoreFormat::Encode(expected))
            : QByteArray("waiting");
        WriteFile(journal, journalOf(journalEntry(id, path, {row}, state) + "end 1\n"));
        WriteFile(entryFileBeside(journal, id), journalOf(journalEntry(id, path, {row}) + "end 1\n"));

        HighscoreStore store(path, QString(), 100, journal);
        if (how == u"save") {
            const HighscoreRow mine{"60", "Cy", "CATS"};
            store.save(adding({mine}));
            expected = sorted(expected + QList<HighscoreRow>{mine});
            QCOMPARE(rowsIn(path), expected);
        } else {
            QLockFile held(path + ".lock");
            if (how == u"locked look")
                QVERIFY(held.tryLock(0));
            QCOMPARE(store.load().rows, expected);
        }
        HighscoreStore next(path, QString(), 100, journal);
        QCOMPARE(next.load().rows, expected);
        QCOMPARE(rowsIn(path), expected);
        QCOMPARE(journalFiles(journal), QStringList());
    }

    void messagesCarryTheIconOfWhatTheyTell_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("icon");
        QTest::newRow("rows that waited arrived") << "arrived" << int(QMessageBox::Information);
        QTest::newRow("the table locked, the row kept") << "locked" << int(QMessageBox::Warning);
        QTest::newRow("the row kept nowhere") << "nowhere" << int(QMessageBox::Critical);
    }

    // Fault guarded: "1 high-score row ... is now in ..." came with the Critical icon, as a loss would.
    void messagesCarryTheIconOfWhatTheyTell()
    {
        QFETCH(QString, state);
        QFETCH(int, icon);
        QTemporaryDir dir;
        const QString path = dir.filePath("game/t.high");
        QString pending = dir.filePath("user/t.pending");
        QVERIFY(QDir().mkpath(dir.filePath("game")));
        if (state == u"nowhere") {
            WriteFile(dir.filePath("blocker"), "x");  // no folder can be made under a file
            pending = dir.filePath("blocker/user/t.pending");
        }
        if (state == u"arrived") {
            // Left by a copy that has ended.
            WriteFile(pending, journalOf(journalEntry("999999999-x", path, {{"60", "Cy", "CATS"}})));
        }
        QLockFile held(path + ".lock");
        if (state != u"arrived")
            QVERIFY(held.tryLock(0));
        HighscoreStore store(path, QString(), 100, pending);

        QList<std::pair<int, QString>> told;
        QTimer answering;
        connect(&answering, &QTimer::timeout, this, [&told] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told.append({int(box->icon()), box->text()});
                box->close();
            }
        });
        answering.start(10);
        TfrmHighscore table(store, nullptr);
        table.AddEntry("30", "Bo", "CAT");
        table.show();
        QTRY_VERIFY(!told.isEmpty());
        table.accept();
        answering.stop();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].first == icon, qPrintable(told[0].second));
    }

    // Fault guarded: a game installed in a read-only folder lost every finished game's row.
    void unwritableFolderUsesThePerUserFile()
    {
        QTemporaryDir dir;
        // A path under a plain file cannot be created, even by root.
        WriteFile(dir.filePath("blocker"), "x");
        const QString path = dir.filePath("blocker/t.high");
        const QString perUser = dir.filePath("user/t.high");
        HighscoreStore store(path, perUser);
        QCOMPARE(store.save(adding({{"30", "Bo", "CAT"}})), QString());
        QCOMPARE(HighscoreFormat::Decode(ReadFile(perUser)).rows, (QList<HighscoreRow>{{"30", "Bo", "CAT"}}));
        HighscoreStore later(path, perUser);
        QCOMPARE(later.activePath(), perUser);
        QCOMPARE(later.load().rows.size(), 1);
    }

    void nowhereToWriteSaysWhereAndWhy()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath("blocker"), "x");
        HighscoreStore store(dir.filePath("blocker/t.high"), dir.filePath("blocker/user/t.high"));
        const QString problem = store.save(adding({{"30", "Bo", "CAT"}}));
        QVERIFY(problem.contains(QDir::toNativeSeparators(dir.filePath("blocker/t.high"))));
        QVERIFY(problem.contains(QDir::toNativeSeparators(dir.filePath("blocker/user/t.high"))));
    }

    void sortedAsText()
    {
        QTemporaryDir dir;
        HighscoreStore store(dir.filePath("t.high"), QString());
        TfrmHighscore table(store, nullptr);
        table.AddEntry("250", "Ann", "HOUSE");
        table.AddEntry("1000", "Bo", "MOUNTAINS");
        table.AddEntry("30", "Cy", "CAT");
        table.AddEntry("0", "Di", "");
        QCOMPARE(scores(table.rows()), (QStringList{"0", "1000", "250", "30"}));
        table.accept();
        // Read back in the same order.
        TfrmHighscore again(store, nullptr);
        QCOMPARE(scores(again.rows()), (QStringList{"0", "1000", "250", "30"}));
        QCOMPARE(again.rows()[1], (HighscoreRow{"1000", "Bo", "MOUNTAINS"}));
    }

    void addEntryShowsItAsPlainText()
    {
        QTemporaryDir dir;
        HighscoreStore store(dir.filePath("t.high"), QString());
        TfrmHighscore table(store, nullptr);
        table.AddEntry("90", "<b>Ann</b>", "ABC");
        auto* name = table.findChild<QLabel*>("lblName");
        QCOMPARE(name->text(), QStringLiteral("Name: <b>Ann</b>"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(table.findChild<QLabel*>("lblScore")->text(), QStringLiteral("Score: 90"));
        QCOMPARE(table.findChild<QLabel*>("lblLongestWord")->text(), QStringLiteral("Longest Word: ABC"));
        table.reject();
    }

    // Guards a long name cut mid-letter at the label's edge ("...the Third of Whereve") with no
    // way to read the rest; the file and the order keep the whole texts.
    void longTextsElided()
    {
        // Markup in a name is the player's own text: the tip shows it as typed.
        const QString name = QStringLiteral("Bartholomew <b>Fitzwilliam</b> Montgomery-Smythe the Third of Wherever Else");
        const QString word = QStringLiteral("PNEUMONOULTRAMICROSCOPICSILICOVOLCANOCONIOSIS");
        QTemporaryDir dir;
        HighscoreStore store(dir.filePath("t.high"), QString());
        TfrmHighscore table(store, nullptr);
        table.AddEntry("40", "Ann", "CAT");
        table.AddEntry("1500", name, word);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));

        // The labels: "…" where the text leaves the label, the whole text in the tip and to a screen reader.
        for (const auto& [objectName, whole] :
             {std::pair{"lblName", QStringLiteral("Name: ") + name}, {"lblLongestWord", "Longest Word: " + word}}) {
            auto* label = table.findChild<QLabel*>(objectName);
            QVERIFY(label);
            QCOMPARE(label->text(), whole);
            QCOMPARE(TipText(label->toolTip()), whole);
            QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), whole);
            const QString shown = label->fontMetrics().elidedText(whole, Qt::ElideRight, label->contentsRect().width());
            QVERIFY2(shown.endsWith(u'…') && shown != whole, qPrintable(shown));
            QLabel expected(shown, &table);
            expected.setTextFormat(Qt::PlainText);
            expected.setFont(label->font());
            expected.setAlignment(label->alignment());
            expected.setGeometry(label->geometry());
            expected.show();
            QCOMPARE(label->grab().toImage(), expected.grab().toImage());
            // Re-cut to its new width: a label wide enough shows it all, without a tip.
            label->resize(label->fontMetrics().horizontalAdvance(whole) + 20, label->height());
            QCOMPARE(label->toolTip(), QString());
        }
        QCOMPARE(table.findChild<QLabel*>("lblScore")->toolTip(), QString());

        // The cells: the view cuts them with "…"; the whole text is a tip and what a screen reader hears.
        auto* list = table.findChild<QTreeView*>("lvHighscores");
        QCOMPARE(list->textElideMode(), Qt::ElideRight);
        const QAbstractItemModel* rows = list->model();
        QCOMPARE(rows->rowCount(), 2);
        const auto long_ = [rows](int column) { return rows->index(0, column); };
        const auto short_ = [rows](int column) { return rows->index(1, column); };
        QCOMPARE(long_(1).data().toString(), name);
        QCOMPARE(TipText(long_(1).data(Qt::ToolTipRole).toString()), name);
        QCOMPARE(TipText(long_(2).data(Qt::ToolTipRole).toString()), word);
        QCOMPARE(long_(0).data(Qt::ToolTipRole), QVariant());
        QCOMPARE(short_(1).data(Qt::ToolTipRole), QVariant());
        QAccessibleTableInterface* cells = QAccessible::queryAccessibleInterface(list)->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name), name);
        list->setColumnWidth(1, list->fontMetrics().horizontalAdvance(name) + 20);
        QCOMPARE(long_(1).data(Qt::ToolTipRole), QVariant());

        // Stored whole, in score order as text.
        table.accept();
        QCOMPARE(store.load().rows, (QList<HighscoreRow>{{"1500", name, word}, {"40", "Ann", "CAT"}}));
    }

    void design()
    {
        QTemporaryDir dir;
        HighscoreStore store(dir.filePath("t.high"), QString());
        TfrmHighscore table(store, nullptr);
        QCOMPARE(table.windowTitle(), QStringLiteral("Highscore Table"));
        QCOMPARE(table.size(), QSize(455, 399));
        auto* list = table.findChild<QTreeView*>("lvHighscores");
        QCOMPARE(list->geometry(), QRect(0, 0, 455, 309));
        QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Score"));
        QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Longest Word"));
        QCOMPARE(list->columnWidth(0), 75);
        QCOMPARE(list->columnWidth(1), 200);
        QCOMPARE(list->columnWidth(2), 175);
        QCOMPARE(table.findChild<QPushButton*>("Button1")->text(), QStringLiteral("&Clear"));
        QCOMPARE(table.findChild<QPushButton*>("btnOK")->text(), QStringLiteral("&OK"));
        QCOMPARE(table.findChild<QLabel*>("lblScore")->text(), QStringLiteral("Score:"));
        QCOMPARE(table.findChild<QLabel*>("lblName")->text(), QStringLiteral("Name:"));
        QCOMPARE(table.findChild<QLabel*>("lblLongestWord")->text(), QStringLiteral("Longest Word:"));
        table.reject();
    }

    void lookingLeavesTheRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        HighscoreStore store(path, QString());
        QCOMPARE(store.save(adding(hardRows())), QString());
        TfrmHighscore(store, nullptr).accept();
        TfrmHighscore table(store, nullptr);
        QList<HighscoreRow> sorted = hardRows();
        std::stable_sort(sorted.begin(), sorted.end(), [](const HighscoreRow& a, const HighscoreRow& b) {
            return QString::localeAwareCompare(a.score, b.score) < 0;
        });
        QCOMPARE(table.rows(), sorted);
        table.reject();
        QCOMPARE(HighscoreFormat::Decode(ReadFile(path)).rows, sorted);
    }

    void clearThenOkStoresAnEmptyTable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        HighscoreStore store(path, QString());
        QCOMPARE(store.save(adding(hardRows())), QString());
        TfrmHighscore table(store, nullptr);
        QTest::mouseClick(table.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QCOMPARE(HighscoreFormat::Decode(ReadFile(path)).rows.size(), hardRows().size());  // not until it closes
        QTest::mouseClick(table.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QCOMPARE(ReadFile(path), HighscoreFormat::Encode({}));
    }

    void unreadableFileIsReportedAndKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        WriteFile(path, "not ours");
        HighscoreStore store(path, QString());
        QString message;
        WhenModal([&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            box->close();
        });
        TfrmHighscore table(store, nullptr);
        QVERIFY(message.contains(QDir::toNativeSeparators(path)));
        table.AddEntry("30", "Bo", "CAT");
        table.accept();
        QCOMPARE(ReadFile(path + ".bad"), QByteArray("not ours"));
        QCOMPARE(HighscoreFormat::Decode(ReadFile(path)).rows.size(), 1);
    }

    void tooLargeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray table = HighscoreFormat::Encode({{"30", "Bo", "CAT"}});
        // Blank lines after the closing line are allowed, so this one reads whole.
        QTest::newRow("well formed") << table + QByteArray(HighscoreStore::kLargestFile, '\n');
        QTest::newRow("well formed, one long name")
            << HighscoreFormat::Encode({{"30", QString(HighscoreStore::kLargestFile, u'W'), "CAT"}});
        QTest::newRow("junk") << QByteArray(HighscoreStore::kLargestFile + 1, 'x');
    }

    // Fault guarded: a table past the bound was read and its rows shown, or refused as damaged
    // with a reason that sent the player looking for a fault in its lines.
    void tooLargeIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(bytes.size() > HighscoreStore::kLargestFile);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        WriteFile(path, bytes);
        HighscoreStore store(path, QString(), 100, dir.filePath("t.pending"));
        const HighscoreStore::Loaded loaded = store.load();
        QVERIFY(loaded.rows.isEmpty());
        QVERIFY2(loaded.problem.contains(QStringLiteral(": it is larger than 16 MB, far more than any table of scores.")),
                 qPrintable(loaded.problem));
        QCOMPARE(QFileInfo(path).size(), bytes.size());  // kept as it is until a save
    }

    void notARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"fifo", "fifo with a writer", "device", "link to /dev/null", "link to /dev/zero",
                                 "folder", "link to a folder"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // Fault guarded: what is at the path was judged before it was opened (or not at all), so a
    // FIFO or /dev/null read as an empty table, /dev/zero as one too large and a folder as unreadable.
    void notARegularFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const QByteArray native = QFile::encodeName(path);
        int writer = -1;
        const auto closeWriter = qScopeGuard([&writer] {
            if (writer >= 0)
                ::close(writer);
        });
        const QByteArray waiting = HighscoreFormat::Encode({{"30", "Bo", "CAT"}});
        if (kind.startsWith(u"fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
            if (kind.endsWith(u"writer")) {
                // Held open both ways, so a table waits in it: read, it would be gone.
                writer = ::open(native.constData(), O_RDWR | O_NONBLOCK);
                QVERIFY(writer >= 0);
                QCOMPARE(::write(writer, waiting.constData(), waiting.size()), ssize_t(waiting.size()));
            }
        } else if (kind == u"device") {
            // A private copy of /dev/null, never the system's own.
            if (::geteuid() != 0 || ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("making a device needs root");
        } else if (kind.startsWith(u"link to /dev/")) {
            QVERIFY(QFile::link(kind.mid(8), path));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkdir(path));
        } else {
            QVERIFY(QDir().mkdir(dir.filePath("folder")));
            QVERIFY(QFile::link(dir.filePath("folder"), path));
        }
        HighscoreStore store(path, QString(), 100, dir.filePath("t.pending"));
        const HighscoreStore::Loaded loaded = store.load();
        QVERIFY(loaded.rows.isEmpty());
        QVERIFY2(loaded.problem.contains(QStringLiteral("could not be read: it is not a regular file.")),
                 qPrintable(loaded.problem));
        if (writer >= 0) {
            QByteArray left(waiting.size() + 1, '\0');
            QCOMPARE(::read(writer, left.data(), left.size()), ssize_t(waiting.size()));
            QCOMPARE(left.left(waiting.size()), waiting);
        }
    }

    void clearTakesOnlyTheRowsShown_data()
    {
        QTest::addColumn<int>("shown");  // copies of the row the table shows
        QTest::newRow("one shown, the same saved meanwhile") << 1;
        QTest::newRow("two shown, the same saved meanwhile") << 2;
    }

    // Fault guarded: a cleared row took with it every copy alike, also the one another copy
    // of the game saved while the table was open.
    void clearTakesOnlyTheRowsShown()
    {
        QFETCH(int, shown);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.high");
        const HighscoreRow row{"30", "Bo", "CAT"};
        HighscoreStore store(path, QString(), 5000, dir.filePath("this.pending"));
        QCOMPARE(store.save(adding(QList<HighscoreRow>(shown, row) + QList<HighscoreRow>{{"60", "Cy", "CATS"}})),
                 QString());
        TfrmHighscore table(store, nullptr);
        QCOMPARE(table.rows().count(row), shown);
        HighscoreStore other(path, QString(), 5000, dir.filePath("other.pending"));
        QCOMPARE(other.save(adding({row})), QString());
        QTest::mouseClick(table.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QTest::mouseClick(table.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QCOMPARE(rowsIn(path), QList<HighscoreRow>{row});
    }

    void journalledRowsReachAnOddlyNamedTable_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("tab") << "scores\there";
        QTest::newRow("line feed") << "scores\nhere";
        QTest::newRow("percent") << "scores %41 100%";
        QTest::newRow("colon") << "scores:applying:x";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Spiele Zoë 日本");
    }

    // Fault guarded: the journal wrote the table's path as it is, so a folder name with a tab or a
    // line end broke its line and the rows waiting there were set aside with it, never saved.
    void journalledRowsReachAnOddlyNamedTable()
    {
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(folder));
        const QString path = dir.filePath(folder + "/t.high");
        const QString journal = dir.filePath("user/t.pending");
        const QList<HighscoreRow> rows{{"30", "Bo", "CAT"}, {"60", "Cy", "CATS"}};
        {
            HighscoreStore quitting(path, QString(), 100, journal);
            QVERIFY(quitting.keep(adding(rows)));  // a game that had to end at once
            QVERIFY(quitting.hasJournalled());
            QVERIFY(!QFileInfo::exists(path));
        }
        HighscoreStore next(path, QString(), 100, journal);
        const HighscoreStore::Loaded loaded = next.load();
        QCOMPARE(loaded.rows, sorted(rows));
        QCOMPARE(rowsIn(path), sorted(rows));
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(!QFileInfo::exists(journal + ".bad"));
    }

    // An installed game, whose table's folder cannot be written: each language's rows go to that
    // language's own per-user table, never to another's.
    // Fault guarded: the per-user table of a language was the English one's path, so German scores
    // went into the player's tarnwick.high.
    void perUserTablePerLanguage_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("perUser");  // the file the rows go to, in the per-user folder
        QTest::newRow("German") << "de" << "tarnwick-de.high";
        QTest::newRow("Swedish") << "sv" << "tarnwick-sv.high";
        QTest::newRow("English") << "en" << "tarnwick.high";
    }
    void perUserTablePerLanguage()
    {
        QFETCH(QString, id);
        QFETCH(QString, perUser);
        QTemporaryDir dir;
        // A path under a plain file cannot be created, even by root.
        WriteFile(dir.filePath("blocker"), "x");
        const QString user = dir.filePath("user");
        HighscoreStore store(dir.filePath("blocker/tarnwick.high"), user + "/tarnwick.high");
        const std::unique_ptr<HighscoreStore> language = store.StoreForLanguage(id);
        QCOMPARE(language->save(adding({{"30", "Bo", "CAT"}})), QString());
        QCOMPARE(QDir(user).entryList({"*.high"}, QDir::Files), QStringList{perUser});
        QCOMPARE(language->activePath(), user + '/' + perUser);
        QCOMPARE(rowsIn(user + '/' + perUser), (QList<HighscoreRow>{{"30", "Bo", "CAT"}}));
        QCOMPARE(store.StoreForLanguage(id)->load().rows, (QList<HighscoreRow>{{"30", "Bo", "CAT"}}));
    }

    // The same through the window: a German game's row in the German per-user table, the English one untouched.
    void installedGameKeepsGermanScoresApart()
    {
        WindowFixture f(false);
        WriteFile(f.dir.filePath("blocker"), "x");
        const QString user = f.dir.filePath("user");
        // A player who has played both before: each per-user table is there to be read.
        WriteFile(user + "/tarnwick.high", HighscoreFormat::Encode({}));
        WriteFile(user + "/tarnwick-de.high", HighscoreFormat::Encode({}));
        f.window.reset();
        f.store = std::make_unique<HighscoreStore>(f.dir.filePath("blocker/tarnwick.high"), user + "/tarnwick.high");
        TfrmTarnwick::Services services;
        services.sounds = &f.cues;
        services.highscores = f.store.get();
        services.history = f.history.get();
        f.window = std::make_unique<TfrmTarnwick>(services);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.pickLanguage("de");
        f.click("btnGenerate");
        f.stopAndRecord("Bo");
        QCOMPARE(scores(rowsIn(user + "/tarnwick-de.high")), QStringList{"0"});
        QCOMPARE(rowsIn(user + "/tarnwick.high"), QList<HighscoreRow>());
    }
};

QTEST_MAIN(TestHighscore)
#include "test_highscore.moc"
