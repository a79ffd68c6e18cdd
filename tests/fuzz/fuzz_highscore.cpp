// libFuzzer target: the high-score file reader, on any bytes.
#include "highscorefile.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Bytes with none of what an editor may add: a byte-order mark, CR LF line
// ends, blank lines at the end or a missing last line end.
bool isPlain(const QByteArray& bytes)
{
    return !bytes.startsWith("\xEF\xBB\xBF") && !bytes.contains('\r') && bytes.endsWith('\n')
        && !bytes.endsWith("\n\n");
}

// The file as an editor on another system might save it back.
QByteArray edited(QByteArray bytes, bool markAndCrLf, bool lastLineEnd)
{
    if (markAndCrLf) {
        bytes.replace("\n", "\r\n");
        bytes.prepend("\xEF\xBB\xBF");
    }
    if (lastLineEnd)
        bytes.append(markAndCrLf ? "\r\n\r\n" : "\n\n");
    else
        bytes.chop(markAndCrLf ? 2 : 1);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(bytes);
    // Whatever was read must come back unchanged through a save and a load.
    const QByteArray written = HighscoreFormat::Encode(decoded.rows);
    const HighscoreFormat::Decoded again = HighscoreFormat::Decode(written);
    if (!again.error.isEmpty() || again.rows != decoded.rows)
        std::abort();
    // A plain file read whole is written back as it was.
    if (decoded.error.isEmpty() && isPlain(bytes) && written != bytes)
        std::abort();
    // An editor's line ends and byte-order mark change no row.
    for (const bool markAndCrLf : {false, true}) {
        for (const bool lastLineEnd : {false, true}) {
            const HighscoreFormat::Decoded reread = HighscoreFormat::Decode(edited(written, markAndCrLf, lastLineEnd));
            if (!reread.error.isEmpty() || reread.rows != decoded.rows)
                std::abort();
        }
    }
    return 0;
}
