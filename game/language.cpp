/*
 * Holds the table of languages and turns Unicode text into the tiles of one of them. Names in the
 * table are UTF-8, but letters are single ISO-8859-1 bytes, so one char is one tile. SpellTiles
 * first keeps what the language has as a tile of its own, then tries the plain letters from
 * PlainLetters if the language folds accents, and otherwise leaves a character that is no tile.
 */
#include "language.h"

#include "text.h"

#include <array>

namespace tarnwick {

namespace {

constexpr std::string_view kAtoZ = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Ids and letters here must match tools/make-language-lists, which makes the lists.
constexpr std::array<Language, 16> kLanguages{{
    {"en", "English", kAtoZ, false},
    {"ca", "Catal\xC3\xA0 (Catalan)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC7", true},
    {"da", "Dansk (Danish)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC6\xD8\xC5", true},
    {"de", "Deutsch (German)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC4\xD6\xDC", true},
    {"es", "Espa\xC3\xB1ol (Spanish)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xD1", true},
    {"fo", "F\xC3\xB8royskt (Faroese)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC1\xD0\xCD\xD3\xDA\xDD\xC6\xD8", true},
    {"fr", "Fran\xC3\xA7" "ais (French)", kAtoZ, true},
    {"gv", "Gaelg (Manx)", kAtoZ, true},
    {"gd", "G\xC3\xA0idhlig (Scottish Gaelic)", kAtoZ, true},
    {"gl", "Galego (Galician)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xD1", true},
    {"it", "Italiano (Italian)", kAtoZ, true},
    {"nl", "Nederlands (Dutch)", kAtoZ, true},
    {"nb", "Norsk bokm\xC3\xA5l (Norwegian Bokm\xC3\xA5l)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC6\xD8\xC5", true},
    {"nn", "Norsk nynorsk (Norwegian Nynorsk)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC6\xD8\xC5", true},
    {"pt", "Portugu\xC3\xAAs (Portuguese)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC7", true},
    {"sv", "Svenska (Swedish)", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC5\xC4\xD6", true},
}};

// The plain letters of the accented Latin letters in U+00C0 to U+017F (small
// and capital alike), two for the ligatures, none for what has no plain letter.
std::string_view PlainLetters(char32_t c)
{
    if (c >= 0xC0 && c <= 0xFF) {
        // À to ÿ, with × and ÷ (no letters), Æ æ, Ð ð (d), Þ þ (none), ß.
        static constexpr std::string_view latin1[64] = {
            "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
            "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "",  "ss",
            "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
            "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "",  "y",
        };
        // The 64 entries match the range test above, one per code point: é is 0xE9, index 41, and
        // gives "e".
        return latin1[c - 0xC0];
    }
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A by runs of one plain letter.
        struct Run { char32_t last; std::string_view plain; };
        static constexpr Run runs[] = {
            {0x105, "a"}, {0x10D, "c"}, {0x111, "d"}, {0x11B, "e"}, {0x123, "g"}, {0x127, "h"},
            {0x131, "i"}, {0x133, "ij"}, {0x135, "j"}, {0x138, "k"}, {0x142, "l"}, {0x14B, "n"},
            {0x151, "o"}, {0x153, "oe"}, {0x159, "r"}, {0x161, "s"}, {0x167, "t"}, {0x173, "u"},
            {0x175, "w"}, {0x178, "y"}, {0x17E, "z"}, {0x17F, "s"},
        };
        // The runs must stay in ascending order, as the first one ending at or after c is taken:
        // ł, 0x142, passes "k" ending at 0x138 and stops at "l". The last run ends at 0x17F, so
        // each c in this range finds one.
        for (const Run& run : runs) {
            if (c <= run.last)
                return run.plain;
        }
    }
    // ASCII ends up here too, so an empty result does not mean that c is unprintable or unknown.
    return {};
}

}  // namespace

std::span<const Language> Languages()
{
    // The table is static, so the span, and the references and pointers handed out below, stay
    // valid while the program runs.
    return kLanguages;
}

const Language& English()
{
    // Relies on English staying the first entry of the table.
    return kLanguages.front();
}

const Language* FindLanguage(std::string_view id)
{
    for (const Language& language : kLanguages) {
        // The match is exact: "EN" finds nothing and yields null.
        if (language.id == id)
            return &language;
    }
    return nullptr;
}

bool HasLetter(const Language& language, char letter)
{
    // The table lists capitals only, so the letter is raised before the search.
    return language.letters.find(ToUpper(letter)) != std::string_view::npos;
}

std::string SpellTiles(const Language& language, std::u32string_view text)
{
    std::string tiles;
    tiles.reserve(text.size());
    for (const char32_t c : text) {
        // The range is tested before the cast, which would otherwise cut U+0141 down to 0x41 and
        // take it for an A. Own tiles go before folding: Ä stays Ä in German but becomes A in
        // French.
        if (c <= 0xFF && HasLetter(language, char(c))) {
            tiles.push_back(ToUpper(char(c)));
            continue;
        }
        if (language.foldsAccents) {
            // Catalan's geminated l: l·l is played as LL.
            if (c == 0xB7 && !tiles.empty() && tiles.back() == 'L')
                continue;
            const std::string_view plain = PlainLetters(c);
            if (!plain.empty()) {
                // One character can give two tiles, as œ gives O and E, so the result may outgrow
                // the size reserved.
                for (const char p : plain)
                    tiles.push_back(ToUpper(p));
                continue;
            }
        }
        // Neither outcome is a letter of the language: a hyphen stays a hyphen, and é in English,
        // which does not fold, becomes a question mark.
        tiles.push_back(c < 0x80 ? char(c) : '?');
    }
    return tiles;
}

}  // namespace tarnwick
