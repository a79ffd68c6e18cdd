#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

/// One recorded game, as the table shows it.
struct HighscoreRow {
    QString score;  ///< decimal text, as recorded
    QString name;
    QString longestWord;
    friend bool operator==(const HighscoreRow&, const HighscoreRow&) = default;
    friend size_t qHash(const HighscoreRow& row, size_t seed = 0)
    {
        return qHashMulti(seed, row.score, row.name, row.longestWord);
    }
};

/// The high-score file's encoding, version 1 (UTF-8 text):
///
///     Tarnwick high scores 1
///     <score> TAB <name> TAB <longest word> LF     (one line a row, in table order)
///     end <number of rows> LF
///
/// Inside a field a backslash, tab, line feed and carriage return are written
/// as \\, \t, \n and \r, so a name may hold any character. A score is an
/// optional minus sign and decimal digits, of any length. The closing line
/// tells a complete file from a cut one.
namespace HighscoreFormat {

inline constexpr char kHeader[] = "Tarnwick high scores 1";

QByteArray Encode(const QList<HighscoreRow>& rows);

/// Encode(@p rows), with the lines of rows kept from @p earlier, in their
/// order, copied from @p earlierBytes rather than written again: a row added
/// to a large table costs a copy, not the table's encoding.
/// @param earlierBytes Encode(@p earlier) (IsEncoding tells bytes read from a file).
QByteArray Encode(const QList<HighscoreRow>& rows, const QList<HighscoreRow>& earlier, const QByteArray& earlierBytes);

/// Whether @p bytes, decoded whole into @p rows rows, are what Encode gives for them.
bool IsEncoding(const QByteArray& bytes, qsizetype rows);

struct Decoded {
    QList<HighscoreRow> rows;  ///< the rows read before any fault
    QString error;             ///< empty when the whole file was read
};

Decoded Decode(const QByteArray& bytes);

}  // namespace HighscoreFormat
