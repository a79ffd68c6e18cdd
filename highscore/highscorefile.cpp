#include "highscorefile.h"

#include <QStringDecoder>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

QByteArray escape(const QString& field)
{
    QByteArray out;
    const QByteArray utf8 = field.toUtf8();
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

bool unescape(QByteArrayView field, QByteArray& out)
{
    out.clear();
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// One field of a line, with what its bytes hold, told as the line is split.
struct Field {
    QByteArrayView bytes;
    bool escaped = false;  // a backslash
    bool ascii = true;     // no byte of a longer UTF-8 sequence
};

bool toText(QByteArrayView utf8, bool ascii, QString& text)
{
    // Most fields are plain ASCII: read as they are, without a decoder of their own.
    if (ascii) {
        text = QString::fromLatin1(utf8);
        return true;
    }
    // A field may begin with U+FEFF like any other character: keep it.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    text = decoder(utf8);
    return !decoder.hasError();
}

// A field's text, its escapes undone (they are all ASCII); most fields have none and are read in place.
bool fieldText(const Field& field, QByteArray& scratch, QString& text)
{
    if (!field.escaped)
        return toText(field.bytes, field.ascii, text);
    return unescape(field.bytes, scratch) && toText(scratch, field.ascii, text);
}

// One text for each field spelled the same in a column: a table's names and
// scores repeat, and each kept once is a smaller table, read and written faster.
class Interned {
public:
    bool text(const Field& field, QByteArray& scratch, QString& text)
    {
        if (field.escaped || texts_.size() >= kMost)
            return fieldText(field, scratch, text);
        const std::string_view key(field.bytes.data(), size_t(field.bytes.size()));
        if (const auto at = texts_.find(key); at != texts_.end()) {
            text = at->second;
            return true;
        }
        if (!fieldText(field, scratch, text))
            return false;
        texts_.emplace(key, text);
        return true;
    }

private:
    static constexpr size_t kMost = 4096;  // a column of mostly different texts gains nothing
    std::unordered_map<std::string_view, QString> texts_;  // keys point into the bytes decoded
};

bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Only line ends (LF, or CR LF) after the closing line, as an editor may leave.
bool isBlank(QByteArrayView rest)
{
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\n' || c == '\r'; });
}

// A row's three fields, in one pass over the line; false when it holds another number of them.
bool splitFields(QByteArrayView line, Field (&fields)[3])
{
    int at = 0;
    qsizetype start = 0;
    Field field;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            if (at == 2)
                return false;
            field.bytes = line.sliced(start, i - start);
            fields[at++] = std::exchange(field, {});
            start = i + 1;
        } else if (c == '\\') {
            field.escaped = true;
        } else if (uchar(c) >= 0x80) {
            field.ascii = false;
        }
    }
    if (at != 2)
        return false;
    field.bytes = line.sliced(start);
    fields[2] = field;
    return true;
}

bool isScore(const QString& text)
{
    return isDigits(QStringView(text).mid(text.startsWith(u'-') ? 1 : 0));
}

// Most fields are ASCII with nothing to escape: their characters are copied
// straight in, without a UTF-8 copy of their own.
void appendField(QByteArray& out, const QString& text)
{
    const QStringView view(text);
    if (std::all_of(view.begin(), view.end(), [](QChar c) {
            return c.unicode() < 0x80 && c != u'\\' && c != u'\t' && c != u'\n' && c != u'\r';
        })) {
        const qsizetype at = out.size();
        out.resize(at + view.size());
        std::transform(view.begin(), view.end(), out.data() + at, [](QChar c) { return char(c.unicode()); });
    } else {
        out += escape(text);
    }
}

void appendRow(QByteArray& out, const HighscoreRow& row)
{
    appendField(out, row.score);
    out += '\t';
    appendField(out, row.name);
    out += '\t';
    appendField(out, row.longestWord);
    out += '\n';
}

// Texts shared by two rows are the same without reading them.
bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

bool sameRow(const HighscoreRow& a, const HighscoreRow& b)
{
    return sameText(a.score, b.score) && sameText(a.name, b.name) && sameText(a.longestWord, b.longestWord);
}

// How far past the rows already written a row of the earlier table is looked for.
constexpr qsizetype kLookAhead = 8;

}  // namespace

namespace HighscoreFormat {

QByteArray Encode(const QList<HighscoreRow>& rows)
{
    QByteArray out = QByteArray(kHeader) + '\n';
    out.reserve(out.size() + rows.size() * 32);
    for (const HighscoreRow& row : rows)
        appendRow(out, row);
    out += "end " + QByteArray::number(rows.size()) + '\n';
    return out;
}

QByteArray Encode(const QList<HighscoreRow>& rows, const QList<HighscoreRow>& earlier, const QByteArray& earlierBytes)
{
    const QByteArrayView header(kHeader);
    if (!earlierBytes.startsWith(header) || earlierBytes.size() <= header.size() || earlierBytes[header.size()] != '\n')
        return Encode(rows);
    QByteArray out = QByteArray(kHeader) + '\n';
    out.reserve(earlierBytes.size() + (rows.size() - earlier.size()) * 32 + 32);
    const QByteArrayView lines(earlierBytes);
    qsizetype at = header.size() + 1;  // where earlier row j's line starts
    qsizetype j = 0;
    // The next line, or -1 past the last: bytes that are not Encode(earlier) are never read past their end.
    const auto skip = [&lines](qsizetype from) {
        const qsizetype end = lines.indexOf('\n', from);
        return end < 0 ? -1 : end + 1;
    };
    for (const HighscoreRow& row : rows) {
        // Rows gone from the table are passed over, a few at a time.
        qsizetype k = j;
        const qsizetype last = std::min(earlier.size(), j + kLookAhead);
        while (k < last && !sameRow(earlier[k], row))
            ++k;
        if (k == last) {
            appendRow(out, row);
            continue;
        }
        for (; j < k && at >= 0; ++j)
            at = skip(at);
        const qsizetype end = at < 0 ? -1 : skip(at);
        if (end < 0)
            return Encode(rows);
        out.append(lines.sliced(at, end - at));
        at = end;
        ++j;
    }
    out += "end " + QByteArray::number(rows.size()) + '\n';
    return out;
}

bool IsEncoding(const QByteArray& bytes, qsizetype rows)
{
    // Decode reads a field's bytes one way only; what else a file may hold is
    // a mark before the header, carriage returns and line ends after the closing line.
    return bytes.startsWith(kHeader) && !bytes.contains('\r')
        && bytes.endsWith("\nend " + QByteArray::number(rows) + '\n');
}

Decoded Decode(const QByteArray& input)
{
    Decoded result;
    QByteArrayView bytes(input);
    // Editors on some systems put a byte-order mark before the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("it is empty");
        return result;
    }
    // Rows are only lines with a line end after them: the last piece may miss
    // its line end only when it is the closing line, so a cut row never counts.
    // A line end may be LF or CR LF: a fields' own CR is always escaped.
    // Room for the rows at once, up to a bound: a file of line ends alone is no table.
    result.rows.reserve(std::min<qsizetype>(bytes.count('\n'), 1 << 18));
    Interned scores;
    Interned names;
    qsizetype start = 0;
    for (int lineNumber = 1; start < bytes.size(); ++lineNumber) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool ended = end >= 0;
        if (!ended)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = end + 1;

        if (lineNumber == 1) {
            if (line != kHeader) {
                result.error = line.startsWith("Tarnwick high scores ")
                    ? QStringLiteral("it was written in a format this version does not know")
                    : QStringLiteral("it is not a Tarnwick high-score file");
                return result;
            }
            continue;
        }
        if (line.startsWith("end ")) {
            // Digits only: toLongLong alone would let blanks and signs through.
            const QString digits = QString::fromLatin1(line.sliced(4));
            bool ok = false;
            const qlonglong count = digits.toLongLong(&ok);
            if (!ok || !isDigits(digits) || count != result.rows.size()) {
                result.error = QStringLiteral("line %1: its row count does not match the %2 rows before it")
                                   .arg(lineNumber)
                                   .arg(result.rows.size());
            } else if (!isBlank(bytes.sliced(std::min(start, bytes.size())))) {
                result.error = QStringLiteral("there is more after its last line, line %1").arg(lineNumber);
            }
            return result;
        }
        if (!ended)
            break;
        Field fields[3];
        HighscoreRow row;
        QByteArray raw;
        if (!splitFields(line, fields) || !std::all_of(std::begin(fields), std::end(fields), [&raw](const Field& field) {
                return !field.escaped || unescape(field.bytes, raw);
            })) {
            result.error = QStringLiteral("line %1 is not a row of three fields").arg(lineNumber);
            return result;
        }
        if (!scores.text(fields[0], raw, row.score) || !names.text(fields[1], raw, row.name)
            || !fieldText(fields[2], raw, row.longestWord)) {
            result.error = QStringLiteral("line %1 is not valid UTF-8").arg(lineNumber);
            return result;
        }
        if (!isScore(row.score)) {
            result.error = QStringLiteral("line %1 has a score that is not a number").arg(lineNumber);
            return result;
        }
        result.rows.append(std::move(row));
    }
    result.error = QStringLiteral("it ends early: it is cut off after %1 rows").arg(result.rows.size());
    return result;
}

}  // namespace HighscoreFormat
