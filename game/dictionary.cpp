#include "dictionary.h"

#include "text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick {

namespace {

// Bits of the bytes of a block of up to 64: which end a line (CR or LF), and which are capitals
// (A to Z, or 0xC0 to 0xDE: the ISO-8859-1 capitals, with one sign among them, which only costs the full check).
struct BlockMasks {
    std::uint64_t ends = 0;
    std::uint64_t capitals = 0;
};

BlockMasks ScanBlock(const char* block, std::size_t size)
{
    BlockMasks m;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
        // 'A' to 'Z' as a signed range test, with 'A' moved to -128.
        const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(char('A' + 128)));
        const __m128i latin1 = _mm_sub_epi8(bytes, _mm_set1_epi8(char(0xC0 + 128)));
        const __m128i capitals = _mm_or_si128(_mm_cmplt_epi8(shifted, _mm_set1_epi8(char(-128 + 26))),
                                              _mm_cmplt_epi8(latin1, _mm_set1_epi8(char(-128 + 31))));
        m.ends |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(ends))) << i;
        m.capitals |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(capitals))) << i;
    }
#endif
    for (; i < size; ++i) {
        m.ends |= std::uint64_t(block[i] == '\n' || block[i] == '\r') << i;
        const auto u = static_cast<unsigned char>(block[i]);
        m.capitals |= std::uint64_t((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE)) << i;
    }
    return m;
}

// The first 8 bytes of an entry as a number that orders as the bytes do, zero past its end.
std::uint64_t Prefix(std::string_view entry, std::size_t readable)
{
    unsigned char bytes[8] = {};
    std::memcpy(bytes, entry.data(), std::min<std::size_t>(8, readable));
    std::uint64_t v = 0;
    for (unsigned char b : bytes)
        v = v << 8 | b;
    return entry.size() >= 8 ? v : v & ~(~std::uint64_t(0) >> (entry.size() * 8));
}

}  // namespace

Dictionary::Dictionary(const Dictionary& other) = default;
Dictionary& Dictionary::operator=(const Dictionary& other) = default;

// Moving a short owned text moves its bytes, so nothing may point into it: Text() is
// derived from owns_ on every use rather than kept as a view.
Dictionary::Dictionary(Dictionary&& other) noexcept = default;
Dictionary& Dictionary::operator=(Dictionary&& other) noexcept = default;

void Dictionary::Load(std::string_view text)
{
    owned_.assign(text.substr(0, text.find('\0')));
    owns_ = true;
    view_ = {};
    Index();
}

void Dictionary::LoadInPlace(std::string_view text)
{
    owned_.clear();
    owned_.shrink_to_fit();
    owns_ = false;
    view_ = text.substr(0, text.find('\0'));
    Index();
}

void Dictionary::Index()
{
    starts_.clear();
    order_.clear();
    const std::string_view text = Text();  // already cut at the first NUL
    // Offsets are 32-bit to keep the index small.
    if (text.size() >= UINT32_MAX)
        throw std::length_error("word list too large");

    const char* const data = text.data();
    const std::size_t size = text.size();
    starts_.reserve(size / 8 + 2);

    bool hasCapitals = false;
    std::size_t blockStart = 0;
    BlockMasks block = ScanBlock(data, std::min<std::size_t>(64, size));
    hasCapitals = block.capitals != 0;
    // The next line end at or after p, or size when there is none.
    auto nextEnd = [&](std::size_t p) {
        for (;;) {
            const std::size_t offset = p > blockStart ? p - blockStart : 0;
            const std::uint64_t pending = offset < 64 ? block.ends & (~std::uint64_t(0) << offset) : 0;
            if (pending)
                return blockStart + static_cast<std::size_t>(std::countr_zero(pending));
            blockStart += 64;
            if (blockStart >= size)
                return size;
            block = ScanBlock(data + blockStart, std::min<std::size_t>(64, size - blockStart));
            hasCapitals |= block.capitals != 0;
        }
    };

    // Byte order is checked on the way, mostly by the first 8 bytes of neighbours.
    bool byteSorted = true;
    std::uint64_t previousPrefix = 0;
    std::string_view previous;
    std::size_t p = 0;
    while (p < size) {
        const std::size_t end = nextEnd(p);
        const std::string_view entry(data + p, end - p);
        const std::uint64_t prefix = Prefix(entry, size - p);
        if (byteSorted && !starts_.empty())
            byteSorted = prefix != previousPrefix ? previousPrefix < prefix : previous <= entry;
        previousPrefix = prefix;
        previous = entry;
        starts_.push_back(static_cast<std::uint32_t>(p));
        p = end;
        if (p < size && data[p] == '\r')
            ++p;
        if (p < size && data[p] == '\n')
            ++p;
    }
    if (starts_.empty())
        return;
    starts_.push_back(static_cast<std::uint32_t>(size));
    starts_.shrink_to_fit();

    // Without capitals, folded order is byte order.
    bool sorted = byteSorted;
    if (hasCapitals) {
        sorted = true;
        for (std::size_t i = 1; i < Count() && sorted; ++i)
            sorted = CompareFolded(Entry(i - 1), Entry(i)) <= 0;
    }
    if (!sorted) {
        order_.resize(Count());
        std::iota(order_.begin(), order_.end(), 0u);
        std::stable_sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
            return CompareFolded(Entry(a), Entry(b)) < 0;
        });
    }
}

std::string_view Dictionary::Entry(std::size_t index) const
{
    // A line is what lies between two line starts, less its line end.
    std::string_view line = Text().substr(starts_[index], starts_[index + 1] - starts_[index]);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

bool Dictionary::Contains(std::string_view word) const
{
    std::size_t low = 0;
    std::size_t high = Count();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const int c = CompareFolded(Entry(order_.empty() ? mid : order_[mid]), word);
        if (c == 0)
            return true;
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return false;
}

std::size_t Dictionary::MemoryUsed() const
{
    return sizeof(*this) + owned_.capacity() + starts_.capacity() * sizeof(std::uint32_t)
        + order_.capacity() * sizeof(std::uint32_t);
}

void Dictionary::Clear()
{
    owns_ = true;
    owned_.clear();
    view_ = {};
    starts_.clear();
    order_.clear();
}

std::string DictionaryCaption(const Dictionary& dictionary)
{
    return DictionaryCaption(dictionary.Count());
}

std::string DictionaryCaption(std::size_t count)
{
    const long long words = static_cast<long long>(count) - 1;
    return "Tarnwick (" + std::to_string(words) + " words in dictionary).";
}

}  // namespace tarnwick
