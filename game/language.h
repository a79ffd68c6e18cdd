#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

/// A language the game plays in: the letters of its tiles and how a typed
/// letter becomes one of them. Letters are ISO-8859-1 bytes (see text.h), so
/// every word has one byte a letter, as in English.
struct Language {
    std::string_view id;       ///< "en", "de" ...: names its list, its score file and its setting
    std::string_view name;     ///< as the menu shows it, UTF-8
    std::string_view letters;  ///< the tiles, ISO-8859-1 capitals; a grid draws each with equal chance
    /// Whether a typed accented letter outside the tiles counts as its plain
    /// letter (E for an e acute), and a sharp s, oe or ae as two letters.
    bool foldsAccents = false;
};

/// Every language, English first.
std::span<const Language> Languages();

/// English: A to Z, nothing folded.
const Language& English();

/// The language of @p id, or null when there is none.
const Language* FindLanguage(std::string_view id);

/// Whether @p letter (either case) is one of @p language's tiles.
bool HasLetter(const Language& language, char letter);

/// The tiles @p text spells in @p language, as ISO-8859-1 capitals: a letter
/// of the tiles in either case stays itself; when the language folds accents,
/// another Latin letter with an accent becomes its plain letter, a sharp s,
/// oe or ae two letters, and the middle dot of l·l is dropped. Anything else
/// that is not a letter stays as it is when it is a single byte below 0x80,
/// and becomes '?' otherwise, so such a word still fails (and still has as
/// many letters).
/// @param text Unicode code points (the window hands in UCS-4)
std::string SpellTiles(const Language& language, std::u32string_view text);

}  // namespace tarnwick
