/*
 * Checks how typed words turn into a language's tiles, and that the word lists and letter grids
 * keep to those tiles. Typed text goes through Tiles, which yields one-byte ISO-8859-1 capitals,
 * and the words test then submits that spelling against the list from ListOf. The lists are the
 * one state the tests share: each is read on first use and handed out as const, so the tests may
 * run singly or in another order. The grid tests use fixed seeds and dates, so a failure repeats
 * on the next run.
 */
#include "daily.h"
#include "dictionary.h"
#include "grid.h"
#include "language.h"
#include "scoring.h"
#include "text.h"

#include <QFile>
#include <QTest>

#include <map>

using namespace tarnwick;

namespace {

// A language's committed list, read from the source tree.
const Dictionary& ListOf(const QString& id)
{
    // Kept for the whole run, so a list is read once however many data rows ask for it. A std::map
    // does not move its elements when others are added, so a reference returned earlier stays
    // valid.
    static std::map<QString, Dictionary> lists;
    // fresh is true only for the first request of an id. A file that fails to open still leaves
    // its entry behind, and later calls return that unloaded list without trying the file again.
    auto [it, fresh] = lists.try_emplace(id);
    if (fresh) {
        // The pieces are joined at compile time, so TARNWICK_SOURCE_DIR has to be defined as a
        // string literal.
        QFile file(QStringLiteral(TARNWICK_SOURCE_DIR "/resources/languages/") + id + QStringLiteral(".txt"));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // The length is passed along with the pointer, so the bytes are taken as counted and
            // not up to a terminating zero.
            it->second.Load({bytes.constData(), std::size_t(bytes.size())});
        }
    }
    return it->second;
}

// Looks up a language that the test data takes for granted. An unknown id ends the whole run
// through qFatal, so callers get a reference and need no null check of their own.
const Language& Lang(const QString& id)
{
    const Language* language = FindLanguage(id.toStdString());
    if (!language)
        qFatal("no language %s", qPrintable(id));
    return *language;
}

// Spells typed text as the game would, one byte for each tile. Going through UTF-32 gives
// SpellTiles whole code points instead of UTF-16 units. The result can be longer or shorter than
// the input: a sharp s gives two tiles, a Catalan middle dot between two l's gives none.
std::string Tiles(const Language& language, const QString& typed)
{
    const std::u32string ucs4 = typed.toStdU32String();
    return SpellTiles(language, ucs4);
}

// A pool that holds every letter of @p word, the rest filled with a letter it lacks.
std::string PoolFor(const std::string& word)
{
    // The word comes first and the filler follows, so the pool has the word's letters exactly as
    // often as the word needs them. The word must not be longer than kCellCount, or resize would
    // cut it.
    std::string pool = word;
    pool.resize(kCellCount, '\xD1');
    // The usual filler is itself a Spanish and Galician tile, so a word that has it gets Q
    // instead: NI\xD1O is followed by Q up to kCellCount.
    if (word.find('\xD1') != std::string::npos)
        std::fill(pool.begin() + word.size(), pool.end(), 'Q');
    return pool;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is no test itself: it
// fills the table for the slot of the same name, which then runs once for each row. The column
// names and types given there must match the QFETCH lines.
class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void englishStaysAsItWas()
    {
        QCOMPARE(English().id, std::string_view("en"));
        QCOMPARE(English().letters, kEnglishLetters);
        QVERIFY(!English().foldsAccents);
        // Compares addresses, not contents: English has to be the very object at the front of the
        // table, not an equal copy.
        QCOMPARE(&Languages().front(), &English());
        // An accented letter is no English tile: the word still fails, letter for letter.
        QCOMPARE(Tiles(English(), QStringLiteral("caf\u00e9")), std::string("CAF?"));
        // Two engines with the same seed give the same numbers. One feeds GenerateLetters, the
        // other the plain loop below, so the comparison holds only if the default grid still takes
        // one draw out of 26 for each cell, in cell order. An extra or reordered draw would change
        // the grids that a seed gives.
        RandomEngine a(42);
        RandomEngine b(42);
        std::string before;
        for (int i = 0; i < kCellCount; ++i)
            before.push_back(char('A' + Random(b, 26)));
        QCOMPARE(GenerateLetters(a), before);
    }

    void listsAreLowerCaseSortedAndAlone_data()
    {
        QTest::addColumn<QString>("id");
        for (const Language& language : Languages()) {
            // English gets no row, so its list is not covered by this check. The row name is
            // passed as a bare pointer, which relies on the id being followed by a terminating
            // zero.
            if (language.id != "en")
                QTest::newRow(language.id.data()) << QString::fromLatin1(language.id.data(), int(language.id.size()));
        }
    }

    // Every entry spells only the language's tiles, in small letters: no capital slipped through.
    void listsAreLowerCaseSortedAndAlone()
    {
        QFETCH(QString, id);
        const Language& language = Lang(id);
        const Dictionary& list = ListOf(id);
        // Debian's Scottish Gaelic and Manx lists are small ones.
        const std::size_t least = id == u"gd" || id == u"gv" ? 10000 : 50000;
        // A list file that could not be opened was never loaded, and it shows up here. The bound
        // is strict: exactly 50000 entries would fail.
        QVERIFY2(list.Count() > least, "the list is missing or cut short");
        for (std::size_t i = 0; i < list.Count(); ++i) {
            const std::string_view entry = list.Entry(i);
            for (char c : entry) {
                // HasLetter is asked about small letters here and about capitals in
                // gridsAreUniform, so it has to accept both. ToLower must leave the byte
                // unchanged, which rules out capitals beyond A to Z as well.
                if (!HasLetter(language, c) || ToLower(c) != c)
                    QFAIL(qPrintable(QStringLiteral("entry %1 holds a byte outside the tiles").arg(i)));
            }
            // The strict comparison rejects duplicates as well as wrong order. string_view
            // compares bytes as unsigned, so an entry that starts with \xE4 belongs after those
            // that start with z, not next to a.
            if (i > 0 && !(list.Entry(i - 1) < entry))
                QFAIL(qPrintable(QStringLiteral("entry %1 out of order").arg(i)));
        }
    }

    void words_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("tiles");  // ISO-8859-1 capitals
        QTest::addColumn<bool>("accepted");

        // Keeps the rows below to one line each. The tiles are given even for words that must be
        // refused, so such a row tests the spelling as well as the list.
        const auto row = [](const char* name, const char* id, const QString& typed, const char* tiles, bool ok) {
            QTest::newRow(name) << QString::fromLatin1(id) << typed << QByteArray(tiles) << ok;
        };
        // The literal is split because a hex escape takes in every hex digit that follows: \xC4DC
        // would be read as one number. A split is needed before A to F and 0 to 9, but not in
        // NI\xD1O, as O is no hex digit.
        row("de umlaut", "de", QStringLiteral("M\u00e4dchen"), "M\xC4" "DCHEN", true);
        row("de capital umlaut", "de", QStringLiteral("\u00dcBER"), "\xDC" "BER", true);
        // Six typed characters become seven tiles, and the points are counted from the seven.
        row("de sharp s as SS", "de", QStringLiteral("Stra\u00dfe"), "STRASSE", true);
        row("de accent folded", "de", QStringLiteral("Caf\u00e9"), "CAFE", true);
        row("de abbreviation", "de", QStringLiteral("GmbH"), "GMBH", false);
        row("de english word", "de", QStringLiteral("house"), "HOUSE", false);
        // Guards a German list that kept names: German writes nouns with a capital, so names hid among them.
        row("de person", "de", QStringLiteral("Goethe"), "GOETHE", false);
        row("de person's genitive", "de", QStringLiteral("Goethes"), "GOETHES", false);
        row("de composer", "de", QStringLiteral("Mozart"), "MOZART", false);
        row("de surname", "de", QStringLiteral("Schmidt"), "SCHMIDT", false);
        row("de first name", "de", QStringLiteral("Anna"), "ANNA", false);
        row("de city", "de", QStringLiteral("Berlin"), "BERLIN", false);
        row("de city's genitive", "de", QStringLiteral("Berlins"), "BERLINS", false);
        row("de city from other lists", "de", QStringLiteral("Hamburg"), "HAMBURG", false);
        row("de city with umlaut", "de", QStringLiteral("Z\u00fcrich"), "Z\xDC" "RICH", false);
        row("de country", "de", QStringLiteral("\u00c4gypten"), "\xC4" "GYPTEN", false);
        row("de region", "de", QStringLiteral("Bayern"), "BAYERN", false);
        row("de river", "de", QStringLiteral("Donau"), "DONAU", false);
        row("de company", "de", QStringLiteral("Agfa"), "AGFA", false);
        row("de car maker", "de", QStringLiteral("Porsche"), "PORSCHE", false);
        row("de company ending in s", "de", QStringLiteral("Siemens"), "SIEMENS", false);
        // Guards a names filter that took nouns which look like names, or their forms, along.
        row("de trade, also a surname", "de", QStringLiteral("M\u00fcller"), "M\xDC" "LLER", true);
        row("de brook, also a composer", "de", QStringLiteral("BACH"), "BACH", true);
        row("de noun", "de", QStringLiteral("Haus"), "HAUS", true);
        row("de another noun", "de", QStringLiteral("TISCH"), "TISCH", true);
        row("de noun whose plural is its own entry", "de", QStringLiteral("Hammer"), "HAMMER", true);
        row("de plural of another entry", "de", QStringLiteral("Damen"), "DAMEN", true);
        // Case is lost in the tiles, so the city and the verb spell the same ESSEN and cannot be
        // told apart. The verb alone is reason enough to accept it.
        row("de city that is also a verb", "de", QStringLiteral("essen"), "ESSEN", true);
        row("de noun flagged as a name", "de", QStringLiteral("Abo"), "ABO", true);
        row("de trade flagged as a name", "de", QStringLiteral("Wagner"), "WAGNER", true);
        row("de region's name that is a noun", "de", QStringLiteral("Plateau"), "PLATEAU", true);
        row("es enye", "es", QStringLiteral("ni\u00f1o"), "NI\xD1O", true);
        row("es accent folded", "es", QStringLiteral("canci\u00f3n"), "CANCION", true);
        row("es diaeresis folded", "es", QStringLiteral("ping\u00fcino"), "PINGUINO", true);
        // Pairs with the accepted enye row above: NINO and NI\xD1O differ in the third tile.
        // Folding the enye to N for Spanish would break that row's tiles, and a list stripped of
        // its enyes would let this one through.
        row("es enye is not n", "es", QStringLiteral("nino"), "NINO", false);
        row("es proper noun", "es", QStringLiteral("Madrid"), "MADRID", false);
        row("es german word", "es", QStringLiteral("Haus"), "HAUS", false);
        row("sv ring and dots", "sv", QStringLiteral("sm\u00f6rg\u00e5s"), "SM\xD6RG\xC5S", true);
        row("sv a diaeresis", "sv", QStringLiteral("K\u00e4rlek"), "K\xC4RLEK", true);
        row("sv accent folded", "sv", QStringLiteral("caf\u00e9"), "CAFE", true);
        row("sv proper noun", "sv", QStringLiteral("Stockholm"), "STOCKHOLM", false);
        row("sv abbreviation", "sv", QStringLiteral("USA"), "USA", false);
        row("fr acute folded", "fr", QStringLiteral("\u00e9t\u00e9"), "ETE", true);
        row("fr cedilla folded", "fr", QStringLiteral("gar\u00e7on"), "GARCON", true);
        // One ligature gives two tiles, so four typed characters become the five of COEUR.
        row("fr ligature as two", "fr", QStringLiteral("c\u0153ur"), "COEUR", true);
        row("fr circumflex folded", "fr", QStringLiteral("for\u00eat"), "FORET", true);
        row("fr english word", "fr", QStringLiteral("house"), "HOUSE", false);
        // The hyphen comes through as itself and is not turned into a question mark. The word is
        // refused because the list does not have it.
        row("fr hyphenated", "fr", QStringLiteral("abat-jour"), "ABAT-JOUR", false);
        row("da ae, o slash, a ring", "da", QStringLiteral("bl\u00e5b\u00e6r"), "BL\xC5" "B\xC6R", true);
        row("da o slash", "da", QStringLiteral("sm\u00f8rrebr\u00f8d"), "SM\xD8RREBR\xD8" "D", true);
        row("da accent folded", "da", QStringLiteral("id\u00e9"), "IDE", true);
        row("da proper noun", "da", QStringLiteral("K\u00f8benhavn"), "K\xD8" "BENHAVN", false);
        row("da german word", "da", QStringLiteral("Haus"), "HAUS", false);
        row("nl diaeresis folded", "nl", QStringLiteral("idee\u00ebn"), "IDEEEN", true);
        row("nl ij ligature as two", "nl", QStringLiteral("\u0133s"), "IJS", true);
        row("nl proper noun", "nl", QStringLiteral("Amsterdam"), "AMSTERDAM", false);
        row("nl german word", "nl", QStringLiteral("Haus"), "HAUS", false);
        row("it grave folded", "it", QStringLiteral("citt\u00e0"), "CITTA", true);
        row("it acute folded", "it", QStringLiteral("perch\u00e9"), "PERCHE", true);
        row("it proper noun", "it", QStringLiteral("Roma"), "ROMA", false);
        row("it abbreviation", "it", QStringLiteral("BIOS"), "BIOS", false);
        // Italian has no enye tile, so the letter folds to N here, while the same typed word keeps
        // it in the Spanish row.
        row("it spanish word", "it", QStringLiteral("ni\u00f1o"), "NINO", false);
        row("nb own letters", "nb", QStringLiteral("bl\u00e5b\u00e6r"), "BL\xC5" "B\xC6R", true);
        row("nb o slash", "nb", QStringLiteral("Sm\u00f8rbr\u00f8d"), "SM\xD8RBR\xD8" "D", true);
        row("nb accent folded", "nb", QStringLiteral("kaf\u00e9"), "KAFE", true);
        row("nb proper noun", "nb", QStringLiteral("Oslo"), "OSLO", false);
        row("nb abbreviation", "nb", QStringLiteral("NRK"), "NRK", false);
        // The same word is refused here and accepted for nn below, and ikke is refused for nn.
        // Together these rows would catch the two Norwegian lists being swapped or merged.
        row("nb nynorsk word", "nb", QStringLiteral("ikkje"), "IKKJE", false);
        row("nn own letters", "nn", QStringLiteral("kj\u00e6rleik"), "KJ\xC6RLEIK", true);
        row("nn nynorsk word", "nn", QStringLiteral("ikkje"), "IKKJE", true);
        row("nn bokmal word", "nn", QStringLiteral("ikke"), "IKKE", false);
        row("nn proper noun", "nn", QStringLiteral("Bergen"), "BERGEN", false);
        row("nn abbreviation", "nn", QStringLiteral("ADB"), "ADB", false);
        // One word shows both rules: the cedilla is a Portuguese tile and stays \xC7, while the
        // tilde is dropped and leaves A. In the Galician row the same word loses both marks and
        // gives CORACAO.
        row("pt cedilla kept", "pt", QStringLiteral("cora\u00e7\u00e3o"), "CORA\xC7" "AO", true);
        row("pt tilde folded", "pt", QStringLiteral("ma\u00e7\u00e3"), "MA\xC7" "A", true);
        row("pt circumflex folded", "pt", QStringLiteral("voc\u00ea"), "VOCE", true);
        row("pt cedilla is not c", "pt", QStringLiteral("coracao"), "CORACAO", false);
        row("pt proper noun", "pt", QStringLiteral("Lisboa"), "LISBOA", false);
        row("pt abbreviation", "pt", QStringLiteral("ABC"), "ABC", false);
        row("pt spanish word", "pt", QStringLiteral("coraz\u00f3n"), "CORAZON", false);
        // The middle dot between two l's disappears, so ten typed characters give nine tiles.
        row("ca geminated l", "ca", QStringLiteral("col\u00b7lecci\u00f3"), "COLLECCIO", true);
        row("ca cedilla kept", "ca", QStringLiteral("pla\u00e7a"), "PLA\xC7" "A", true);
        row("ca grave folded", "ca", QStringLiteral("aix\u00f2"), "AIXO", true);
        row("ca proper noun", "ca", QStringLiteral("Barcelona"), "BARCELONA", false);
        row("ca abbreviation", "ca", QStringLiteral("CCOO"), "CCOO", false);
        row("ca spanish word", "ca", QStringLiteral("coraz\u00f3n"), "CORAZON", false);
        row("gl enye", "gl", QStringLiteral("ma\u00f1\u00e1"), "MA\xD1" "A", true);
        row("gl accent folded", "gl", QStringLiteral("caf\u00e9"), "CAFE", true);
        row("gl proper noun", "gl", QStringLiteral("Vigo"), "VIGO", false);
        row("gl abbreviation", "gl", QStringLiteral("BNG"), "BNG", false);
        row("gl portuguese word", "gl", QStringLiteral("cora\u00e7\u00e3o"), "CORACAO", false);
        row("fo own letters", "fo", QStringLiteral("f\u00f8royskt"), "F\xD8ROYSKT", true);
        row("fo eth", "fo", QStringLiteral("ma\u00f0ur"), "MA\xD0UR", true);
        row("fo acute is a letter", "fo", QStringLiteral("h\u00fas"), "H\xDAS", true);
        row("fo u is not u acute", "fo", QStringLiteral("hus"), "HUS", false);
        row("fo y acute", "fo", QStringLiteral("B\u00ddUR"), "B\xDDUR", true);
        row("fo accent folded", "fo", QStringLiteral("kaf\u00e9"), "KAFE", true);
        row("fo proper noun", "fo", QStringLiteral("T\u00f3rshavn"), "T\xD3RSHAVN", false);
        row("fo abbreviation", "fo", QStringLiteral("DDR"), "DDR", false);
        row("gd grave folded", "gd", QStringLiteral("f\u00e0ilte"), "FAILTE", true);
        row("gd o grave folded", "gd", QStringLiteral("\u00f2ran"), "ORAN", true);
        row("gd proper noun", "gd", QStringLiteral("Alba"), "ALBA", false);
        row("gd english word", "gd", QStringLiteral("house"), "HOUSE", false);
        row("gv cedilla folded", "gv", QStringLiteral("\u00e7hengey"), "CHENGEY", true);
        row("gv word", "gv", QStringLiteral("moghrey"), "MOGHREY", true);
        row("gv proper noun", "gv", QStringLiteral("Mannin"), "MANNIN", false);
        row("gv gaelic word", "gv", QStringLiteral("taigh"), "TAIGH", false);
    }

    // As the player types them: folded into the language's tiles, then checked as a submission.
    void words()
    {
        QFETCH(QString, id);
        QFETCH(QString, typed);
        QFETCH(QByteArray, tiles);
        QFETCH(bool, accepted);
        const std::string spelled = Tiles(Lang(id), typed);
        QCOMPARE(QByteArray::fromStdString(spelled), tiles);
        // The pool is built from the spelled word itself, so missing letters cannot be the cause
        // of a refusal. That leaves the word list to decide.
        const Submission s = CheckWord(spelled, PoolFor(spelled), ListOf(id), {});
        QCOMPARE(s.verdict == Verdict::Accepted, accepted);
        // Points follow the number of tiles, not of typed characters. A refused word must carry
        // exactly NotInWordList, so a refusal for another reason fails the row.
        if (accepted)
            QCOMPARE(s.points, WordPoints(spelled.size()));
        else
            QCOMPARE(s.verdict, Verdict::NotInWordList);
    }

    // These rows test the spelling alone and never touch a word list, so the typed strings need
    // not be words. A letter that is a tile of the language is kept as a capital, and one that is
    // not is folded or becomes a question mark.
    void folding_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("tiles");
        // Small and capital forms give the same three tiles, so six typed letters yield the same
        // sequence twice.
        QTest::newRow("de keeps its own letters") << "de" << QStringLiteral("\u00e4\u00f6\u00fc\u00c4\u00d6\u00dc")
                                                  << QByteArray("\xC4\xD6\xDC\xC4\xD6\xDC");
        QTest::newRow("de folds the rest") << "de" << QStringLiteral("\u00e0\u00e9\u00ee\u00f5\u00f9\u00e7\u00f1\u0142")
                                           << QByteArray("AEIOUCNL");
        // The last letter opens into two tiles: five typed characters give A, O, U, Y and then AE.
        // Danish, Norwegian and Faroese keep that letter whole as \xC6.
        QTest::newRow("fr folds umlauts") << "fr" << QStringLiteral("\u00e4\u00f6\u00fc\u00ff\u00e6") << QByteArray("AOUYAE");
        QTest::newRow("sv keeps its own, folds others") << "sv" << QStringLiteral("\u00e5\u00e4\u00f6\u00fc\u00e9")
                                                        << QByteArray("\xC5\xC4\xD6UE");
        QTest::newRow("es keeps enye only") << "es" << QStringLiteral("\u00f1\u00d1\u00e1\u00fc") << QByteArray("\xD1\xD1" "AU");
        // The o with dots folds to plain O and not to the o slash, though Norwegian has that tile.
        QTest::newRow("nb keeps its own, folds others") << "nb" << QStringLiteral("\u00e6\u00f8\u00e5\u00e9\u00e4\u00f6\u00fc\u00ea\u00f4")
                                                        << QByteArray("\xC6\xD8\xC5" "EAOUEO");
        QTest::newRow("pt keeps cedilla, folds accents") << "pt" << QStringLiteral("\u00e7\u00c7\u00e3\u00f5\u00e2\u00ea\u00f4\u00e1\u00e9\u00ed\u00f3\u00fa\u00e0\u00fc")
                                                         << QByteArray("\xC7\xC7" "AOAEOAEIOUAU");
        QTest::newRow("ca keeps cedilla, folds accents") << "ca" << QStringLiteral("\u00e7\u00e0\u00e9\u00e8\u00ed\u00ef\u00f2\u00f3\u00fa\u00fc")
                                                         << QByteArray("\xC7" "AEEIIOOUU");
        // Covers three ways to type the double l: small with a dot between, capital with a dot
        // between, and the single character U+0140 followed by l. Each gives LL, so eight
        // characters become six tiles.
        QTest::newRow("ca l middle dot l as LL") << "ca" << QStringLiteral("l\u00b7lL\u00b7L\u0140l") << QByteArray("LLLLLL");
        // The dot is dropped only between two l's. Elsewhere it takes a tile of its own as a
        // question mark, which keeps the word from matching by accident.
        QTest::newRow("ca middle dot elsewhere a stranger") << "ca" << QStringLiteral("a\u00b7b") << QByteArray("A?B");
        QTest::newRow("gl keeps enye only") << "gl" << QStringLiteral("\u00f1\u00e1\u00fc\u00e7") << QByteArray("\xD1" "AUC");
        // Eight letters are kept, first small and then capital, and the last three fold. The a
        // ring becomes A here, although it is a tile in Danish, Norwegian and Swedish.
        QTest::newRow("fo keeps its own, folds others") << "fo"
            << QStringLiteral("\u00e1\u00f0\u00ed\u00f3\u00fa\u00fd\u00e6\u00f8\u00c1\u00d0\u00cd\u00d3\u00da\u00dd\u00c6\u00d8\u00e9\u00e5\u00f6")
            << QByteArray("\xC1\xD0\xCD\xD3\xDA\xDD\xC6\xD8\xC1\xD0\xCD\xD3\xDA\xDD\xC6\xD8" "EAO");
        QTest::newRow("gd folds graves and acutes") << "gd" << QStringLiteral("\u00e0\u00e8\u00ec\u00f2\u00f9\u00e9\u00f3") << QByteArray("AEIOUEO");
        QTest::newRow("gv folds cedilla") << "gv" << QStringLiteral("\u00e7\u00c7") << QByteArray("CC");
        // The same three characters give LL in Catalan, so the rule for the dot belongs to the
        // language.
        QTest::newRow("en keeps a middle dot a stranger") << "en" << QStringLiteral("l\u00b7l") << QByteArray("L?L");
        QTest::newRow("it other script stays a stranger") << "it" << QStringLiteral("\u0436a") << QByteArray("?A");
        // English has foldsAccents off, so the letter becomes a question mark where French would
        // make it A.
        QTest::newRow("en folds nothing") << "en" << QStringLiteral("\u00e4b") << QByteArray("?B");
    }

    void folding()
    {
        QFETCH(QString, id);
        QFETCH(QString, typed);
        QFETCH(QByteArray, tiles);
        QCOMPARE(QByteArray::fromStdString(Tiles(Lang(id), typed)), tiles);
    }

    void gridsAreUniform_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("daily");
        // English is included here, unlike in the list check, and each language is tested with
        // both ways of making a grid.
        for (const Language& language : Languages()) {
            const QString id = QString::fromLatin1(language.id.data(), int(language.id.size()));
            QTest::newRow(qPrintable(id + QStringLiteral(" generated"))) << id << false;
            QTest::newRow(qPrintable(id + QStringLiteral(" day's grid"))) << id << true;
        }
    }

    // Every tile turns up near 1/n of the time, and nothing else ever does.
    void gridsAreUniform()
    {
        QFETCH(QString, id);
        QFETCH(bool, daily);
        const Language& language = Lang(id);
        // A fixed seed keeps the tolerance check below from failing by chance on some runs. Only
        // the generated rows use it; the daily grids depend on the date alone.
        RandomEngine random(11);
        std::map<char, int> counts;
        const int grids = 600;
        for (int i = 0; i < grids; ++i) {
            // Days stop at 28, so each combination is a real date in any month. For i = 400 the
            // year is 2020 + 1, the month 1 + 4 and the day 1 + 8, which is 9 May 2021.
            const std::string letters = daily ? DailyLetters({2020 + i / 365, 1 + i % 12, 1 + i % 28}, language.letters)
                                              : GenerateLetters(random, language.letters);
            for (char c : letters)
                ++counts[c];
        }
        // Equal sizes, together with the HasLetter check in the loop, mean that no letter is
        // missing and no other byte got in. This needs language.letters to be free of repeats, as
        // the map counts a letter once.
        QCOMPARE(counts.size(), language.letters.size());
        // The first factor is made a double so that the division keeps its fraction.
        const double expected = double(grids) * kCellCount / double(language.letters.size());
        for (const auto& [letter, count] : counts) {
            QVERIFY(HasLetter(language, letter));
            // The count may be off by less than 15 percent: if 1000 were expected, 851 to 1149
            // would pass. The message gives the byte in hex, since a tile beyond A to Z is not
            // valid UTF-8 on its own.
            QVERIFY2(std::abs(count - expected) < expected * 0.15, QByteArray(1, letter).toHex().constData());
        }
    }

    // The same date gives each language its own grid, and English the one it always had.
    void dailyGridPerLanguage()
    {
        const Date day{2026, 12, 17};
        // The call without letters has to mean the English ones, so that the shorter form and the
        // explicit one agree on the day's grid.
        QCOMPARE(DailyLetters(day, English().letters), DailyLetters(day));
        const std::string german = DailyLetters(day, Lang(QStringLiteral("de")).letters);
        // Asking twice shows that the grid follows from the date and letters alone and that no
        // state is carried from one call to the next.
        QCOMPARE(german, DailyLetters(day, Lang(QStringLiteral("de")).letters));
        QVERIFY(german != DailyLetters(day));
    }

    // Guards a lookup that lowered only A to Z: the list holds the small letter, the grid the capital.
    void capitalsOutsideAtoZFindSmallEntries()
    {
        Dictionary list;
        // The entries end in a carriage return and a line feed, and neither may end up in the
        // word, or the lookups below would miss. The bytes are in order as given, since m sorts
        // before \xFC.
        list.Load("m\xE4" "dchen\r\n\xFC" "ber\r\n");
        QVERIFY(list.Contains("M\xC4" "DCHEN"));
        QVERIFY(list.Contains("\xDC" "BER"));
        // Folding case must not fold accents as well: A and \xC4 stay different letters in the
        // list.
        QVERIFY(!list.Contains("MADCHEN"));
        // Guards a scan that saw only A to Z as capitals: in byte order, but not once folded.
        Dictionary capitals;
        // Lower-casing turns \xC4 into \xE4, so the order C4, E1, E2 becomes E4, E1, E2, and a
        // binary search over that could miss entries. The two lookups also cross the cases: a
        // small letter must find the capital entry, and the capital \xC2 the small \xE2.
        capitals.Load("\xC4\r\n\xE1\r\n\xE2\r\n");
        QVERIFY(capitals.Contains("\xE4"));
        QVERIFY(capitals.Contains("\xC2"));
    }
};

// Supplies a main function without a GUI application, so the tests need no display. The moc
// include has to follow because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
