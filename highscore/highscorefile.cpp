#include "highscorefile.h"

#include <QStringDecoder>

#include <algorithm>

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

bool toText(QByteArrayView utf8, QString& text)
{
    // Most fields are plain ASCII: read as they are, without a decoder of their own.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; })) {
        text = QString::fromLatin1(utf8);
        return true;
    }
    // A field may begin with U+FEFF like any other character: keep it.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    text = decoder(utf8);
    return !decoder.hasError();
}

// A field's text, its escapes undone; most fields have none and are read in place.
bool fieldText(QByteArrayView field, QByteArray& scratch, QString& text)
{
    if (!field.contains('\\'))
        return toText(field, text);
    return unescape(field, scratch) && toText(scratch, text);
}

bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Only line ends (LF, or CR LF) after the closing line, as an editor may leave.
bool isBlank(QByteArrayView rest)
{
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\n' || c == '\r'; });
}

// A row's three fields; false when the line holds another number of them.
bool splitFields(QByteArrayView line, QByteArrayView (&fields)[3])
{
    qsizetype start = 0;
    for (int i = 0; i < 2; ++i) {
        const qsizetype tab = line.indexOf('\t', start);
        if (tab < 0)
            return false;
        fields[i] = line.sliced(start, tab - start);
        start = tab + 1;
    }
    fields[2] = line.sliced(start);
    return !fields[2].contains('\t');
}

bool isScore(const QString& text)
{
    return isDigits(QStringView(text).mid(text.startsWith(u'-') ? 1 : 0));
}

}  // namespace

namespace HighscoreFormat {

QByteArray Encode(const QList<HighscoreRow>& rows)
{
    QByteArray out = QByteArray(kHeader) + '\n';
    out.reserve(out.size() + rows.size() * 32);
    // Written in place; only a field with a character to escape is copied.
    const auto field = [&out](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        if (std::none_of(utf8.begin(), utf8.end(), [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; }))
            out += utf8;
        else
            out += escape(text);
    };
    for (const HighscoreRow& row : rows) {
        field(row.score);
        out += '\t';
        field(row.name);
        out += '\t';
        field(row.longestWord);
        out += '\n';
    }
    out += "end " + QByteArray::number(rows.size()) + '\n';
    return out;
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
        QByteArrayView fields[3];
        HighscoreRow row;
        QByteArray raw;
        if (!splitFields(line, fields) || !std::all_of(std::begin(fields), std::end(fields), [&raw](QByteArrayView field) {
                return !field.contains('\\') || unescape(field, raw);
            })) {
            result.error = QStringLiteral("line %1 is not a row of three fields").arg(lineNumber);
            return result;
        }
        if (!fieldText(fields[0], raw, row.score) || !fieldText(fields[1], raw, row.name)
            || !fieldText(fields[2], raw, row.longestWord)) {
            result.error = QStringLiteral("line %1 is not valid UTF-8").arg(lineNumber);
            return result;
        }
        if (!isScore(row.score)) {
            result.error = QStringLiteral("line %1 has a score that is not a number").arg(lineNumber);
            return result;
        }
        result.rows.append(row);
    }
    result.error = QStringLiteral("it ends early: it is cut off after %1 rows").arg(result.rows.size());
    return result;
}

}  // namespace HighscoreFormat
