#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The game's text is single-byte; only A to Z change case.

constexpr char ToUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

/// @p text without leading and trailing characters of code 32 or below.
std::string_view TrimControls(std::string_view text);

/// Compares as if both were lower case.
int CompareFolded(std::string_view a, std::string_view b);

}  // namespace tarnwick
