#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The game's text is single-byte: ISO-8859-1, so the letters of every language
// the game plays are one byte each. A to Z change case, and so do the accented
// letters of that code page (the English game never meets them).

/// An ISO-8859-1 capital other than A to Z: 0xC0 to 0xDE, less the sign 0xD7.
constexpr bool IsLatin1Capital(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0xC0 && u <= 0xDE && u != 0xD7;
}
constexpr bool IsLatin1Small(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0xE0 && u <= 0xFE && u != 0xF7;
}

namespace detail {
// Case by table: one load a character, as cheap as the A to Z test alone was.
struct CaseTables {
    unsigned char upper[256];
    unsigned char lower[256];
};
constexpr CaseTables MakeCaseTables()
{
    CaseTables t{};
    for (int i = 0; i < 256; ++i) {
        const char c = char(i);
        t.upper[i] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? i - 'a' + 'A' : IsLatin1Small(c) ? i - 0x20 : i);
        t.lower[i] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? i - 'A' + 'a' : IsLatin1Capital(c) ? i + 0x20 : i);
    }
    return t;
}
inline constexpr CaseTables kCase = MakeCaseTables();
}  // namespace detail

constexpr char ToUpper(char c) { return char(detail::kCase.upper[static_cast<unsigned char>(c)]); }
constexpr char ToLower(char c) { return char(detail::kCase.lower[static_cast<unsigned char>(c)]); }

/// A letter a grid may hold, in either case: A to Z or an ISO-8859-1 letter with case.
constexpr bool IsGridLetter(char c)
{
    const char u = ToUpper(c);
    return (u >= 'A' && u <= 'Z') || IsLatin1Capital(u);
}

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

/// @p text without leading and trailing characters of code 32 or below.
std::string_view TrimControls(std::string_view text);

/// Compares as if both were lower case.
int CompareFolded(std::string_view a, std::string_view b);

}  // namespace tarnwick
