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

bool toText(const QByteArray& utf8, QString& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder(utf8);
    return !decoder.hasError();
}

bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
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
    for (const HighscoreRow& row : rows)
        out += escape(row.score) + '\t' + escape(row.name) + '\t' + escape(row.longestWord) + '\n';
    out += "end " + QByteArray::number(rows.size()) + '\n';
    return out;
}

Decoded Decode(const QByteArray& bytes)
{
    Decoded result;
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("it is empty");
        return result;
    }
    // A complete file ends with a line feed, so its last piece is empty and
    // a piece after the last line feed is a line cut short.
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.front() != kHeader) {
        result.error = bytes.startsWith("Tarnwick high scores ")
            ? QStringLiteral("it was written in a format this version does not know")
            : QStringLiteral("it is not a Tarnwick high-score file");
        return result;
    }
    for (qsizetype n = 1; n + 1 < lines.size(); ++n) {
        const QByteArray& line = lines[n];
        if (line.startsWith("end ")) {
            // Digits only: toLongLong alone would let blanks and signs through.
            const QString digits = QString::fromLatin1(line.mid(4));
            bool ok = false;
            const qlonglong count = digits.toLongLong(&ok);
            if (!ok || !isDigits(digits) || count != result.rows.size())
                result.error = QStringLiteral("its row count does not match its rows");
            else if (n + 2 != lines.size() || !lines.back().isEmpty())
                result.error = QStringLiteral("there is more after its last line");
            return result;
        }
        const QList<QByteArray> fields = line.split('\t');
        HighscoreRow row;
        QByteArray raw[3];
        if (fields.size() != 3 || !unescape(fields[0], raw[0]) || !unescape(fields[1], raw[1])
            || !unescape(fields[2], raw[2])) {
            result.error = QStringLiteral("line %1 is not a row of three fields").arg(n + 1);
            return result;
        }
        if (!toText(raw[0], row.score) || !toText(raw[1], row.name) || !toText(raw[2], row.longestWord)) {
            result.error = QStringLiteral("line %1 is not valid UTF-8").arg(n + 1);
            return result;
        }
        if (!isScore(row.score)) {
            result.error = QStringLiteral("line %1 has a score that is not a number").arg(n + 1);
            return result;
        }
        result.rows.append(row);
    }
    result.error = QStringLiteral("it ends early: it is cut off after %1 rows").arg(result.rows.size());
    return result;
}

}  // namespace HighscoreFormat
