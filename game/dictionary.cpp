#include "dictionary.h"

#include "text.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace tarnwick {

void Dictionary::Load(std::string_view text)
{
    Clear();
    // Offsets are 32-bit to keep the index small.
    if (text.size() > UINT32_MAX)
        throw std::length_error("word list too large");

    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    chars_.reserve(text.size() - std::min(text.size(), lines * 2));
    ends_.reserve(lines + 1);

    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n && text[p] != '\0') {
        const std::size_t start = p;
        while (p < n && text[p] != '\0' && text[p] != '\n' && text[p] != '\r')
            ++p;
        chars_.append(text.substr(start, p - start));
        ends_.push_back(static_cast<std::uint32_t>(chars_.size()));
        if (p < n && text[p] == '\r')
            ++p;
        if (p < n && text[p] == '\n')
            ++p;
    }

    bool sorted = true;
    for (std::size_t i = 1; i < ends_.size() && sorted; ++i)
        sorted = CompareFolded(Entry(i - 1), Entry(i)) <= 0;
    if (!sorted) {
        order_.resize(ends_.size());
        std::iota(order_.begin(), order_.end(), 0u);
        std::stable_sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
            return CompareFolded(Entry(a), Entry(b)) < 0;
        });
    }
}

std::string_view Dictionary::Entry(std::size_t index) const
{
    const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(chars_).substr(begin, ends_[index] - begin);
}

std::string_view Dictionary::Sorted(std::size_t rank) const
{
    return Entry(order_.empty() ? rank : order_[rank]);
}

bool Dictionary::Contains(std::string_view word) const
{
    std::size_t low = 0;
    std::size_t high = Count();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const int c = CompareFolded(Sorted(mid), word);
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
    return sizeof(*this) + chars_.capacity() + ends_.capacity() * sizeof(std::uint32_t)
        + order_.capacity() * sizeof(std::uint32_t);
}

void Dictionary::Clear()
{
    chars_.clear();
    ends_.clear();
    order_.clear();
}

std::string DictionaryCaption(const Dictionary& dictionary)
{
    const long long words = static_cast<long long>(dictionary.Count()) - 1;
    return "Tarnwick (" + std::to_string(words) + " words in dictionary).";
}

}  // namespace tarnwick
