/*
 * Applies the one-character case tables to whole strings, and trims and compares text byte by
 * byte, independent of locale.
 */
#include "text.h"

#include <algorithm>

namespace tarnwick {

std::string ToUpper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = ToUpper(c);
    return result;
}

std::string ToLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = ToLower(c);
    return result;
}

std::string_view TrimControls(std::string_view text)
{
    // Without the cast, a signed char would make accented letters negative, and they would be
    // trimmed as controls.
    auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isControl(text.back()))
        text.remove_suffix(1);
    return text;
}

int CompareFolded(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(ToLower(a[i]));
        const auto y = static_cast<unsigned char>(ToLower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the shared part matches, the shorter text sorts first: "cat" before "cats".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace tarnwick
