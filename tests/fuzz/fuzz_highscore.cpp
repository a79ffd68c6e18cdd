// libFuzzer target: the high-score file reader, on any bytes.
#include "highscorefile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(bytes);
    // Whatever was read must come back unchanged through a save and a load.
    const HighscoreFormat::Decoded again = HighscoreFormat::Decode(HighscoreFormat::Encode(decoded.rows));
    if (!again.error.isEmpty() || again.rows != decoded.rows)
        std::abort();
    // A file read whole is written back as it was.
    if (decoded.error.isEmpty() && HighscoreFormat::Encode(decoded.rows) != bytes)
        std::abort();
    return 0;
}
