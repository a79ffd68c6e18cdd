// libFuzzer target: the word-list parser and lookup, on any bytes.
#include "dictionary.h"
#include "text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tarnwick::Dictionary copied;
    copied.Load(text);
    tarnwick::Dictionary inPlace;
    inPlace.LoadInPlace(text);
    if (copied.Count() != inPlace.Count())
        std::abort();
    for (std::size_t i = 0; i < copied.Count(); ++i) {
        const std::string_view entry = copied.Entry(i);
        if (entry != inPlace.Entry(i) || entry.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
            std::abort();
        // Every entry is found, in either case.
        if (!copied.Contains(entry) || !inPlace.Contains(tarnwick::ToUpper(entry)))
            std::abort();
    }
    // A lookup of the input itself must agree between the two.
    if (copied.Contains(text.substr(0, 32)) != inPlace.Contains(text.substr(0, 32)))
        std::abort();
    return 0;
}
