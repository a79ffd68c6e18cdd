/*
 * Checks how a dictionary splits its text into entries, finds words whatever their case, and
 * survives being copied, moved or reloaded. Lookups may use a binary search, which is right only
 * for a list in case-folded order, so several tables hold lists that are nearly sorted and would
 * lose entries if taken as sorted. A plain scan serves as the reference answer, since it does not
 * depend on order. The small lists come first, then the real word list is checked in full against
 * known entries and by sample against the scan.
 */
#include "dictionary.h"
#include "wordlistfile.h"

#include <QTest>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using tarnwick::Dictionary;

// Needed before these types can be columns of a test table. The second type has no comma in its
// name, so it passes through the macro as one argument.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// Copies each entry into a string of its own, so the result can be compared or kept without
// leaning on the dictionary's text.
std::vector<std::string> entries(const Dictionary& d)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < d.Count(); ++i)
        out.emplace_back(d.Entry(i));
    return out;
}

// The lookup as first written: a scan of every entry, ignoring case.
bool scanContains(const Dictionary& d, std::string_view word)
{
    for (std::size_t i = 0; i < d.Count(); ++i) {
        const std::string_view e = d.Entry(i);
        // The lengths are compared first because std::equal reads as many characters from word as
        // e has; a shorter word would be read past its end.
        if (e.size() == word.size()
            && std::equal(e.begin(), e.end(), word.begin(), [](char a, char b) {
                   // The casts matter: tolower is undefined for a negative char, which a byte
                   // above 127 can be.
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               }))
            return true;
    }
    return false;
}

std::string embeddedList()
{
    return WordListFile().toStdString();
}

// Each entry is found in lower and in upper case: a list wrongly taken as
// sorted loses some to the binary search.
void VerifyFindsEveryEntry(const Dictionary& d)
{
    using Fold = int (*)(int);
    // QFAIL returns from this helper only, not from the test that called it, so callers must look
    // at QTest::currentTestFailed() before going on.
    for (std::size_t i = 0; i < d.Count(); ++i) {
        // The casts pick the int(int) version of each function, since the standard library also
        // has a tolower and toupper template for locales.
        for (const Fold fold : {Fold(std::tolower), Fold(std::toupper)}) {
            std::string word(d.Entry(i));
            for (char& c : word)
                c = static_cast<char>(fold(static_cast<unsigned char>(c)));
            if (!d.Contains(word))
                QFAIL(("missing " + word).c_str());
        }
    }
}

}  // namespace

// A test slot runs once for each row its _data partner adds, and each run builds its own
// Dictionary, so rows cannot affect one another.
class TestDictionary : public QObject {
    Q_OBJECT

private slots:
    void splitsLines_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::vector<std::string>>("expected");
        using V = std::vector<std::string>;
        // CR LF counts as one line end, and a line end that closes the text does not start
        // another, empty entry.
        QTest::newRow("CR LF") << std::string("a\r\nab\r\n") << V{"a", "ab"};
        QTest::newRow("LF only") << std::string("a\nab\n") << V{"a", "ab"};
        QTest::newRow("CR only") << std::string("a\rab\r") << V{"a", "ab"};
        // The last line counts even when nothing ends it.
        QTest::newRow("no final line end") << std::string("a\r\nzymurgy") << V{"a", "zymurgy"};
        // The length is given because building a string from the bare literal would stop at its
        // first NUL. Ten takes the six text bytes, the three written NULs and the literal's own
        // closing one.
        QTest::newRow("closing NULs add nothing") << std::string("a\r\nb\r\n\0\0\0", 10) << V{"a", "b"};
        // Text after the first NUL is ignored, but the unfinished line before it, "b", is still an
        // entry.
        QTest::newRow("stops at the first NUL") << std::string("a\r\nb\0c\r\n", 8) << V{"a", "b"};
        QTest::newRow("NUL first") << std::string("\0a\r\n", 4) << V{};
        QTest::newRow("empty text") << std::string() << V{};
        QTest::newRow("empty line is an entry") << std::string("a\r\n\r\nb\r\n") << V{"a", "", "b"};
        // One line end makes one empty entry, whereas the empty text above makes none.
        QTest::newRow("lone line end") << std::string("\r\n") << V{""};
        QTest::newRow("CR CR is two ends") << std::string("a\r\rb") << V{"a", "", "b"};
        // Only CR followed directly by LF is joined. In the other order each ends a line, leaving
        // an empty entry between them.
        QTest::newRow("LF CR is two ends") << std::string("a\n\rb") << V{"a", "", "b"};
        QTest::newRow("CR LF LF is two ends") << std::string("a\r\n\nb") << V{"a", "", "b"};
    }

    void splitsLines()
    {
        QFETCH(std::string, text);
        QFETCH(std::vector<std::string>, expected);
        Dictionary copied;
        copied.Load(text);
        QCOMPARE(entries(copied), expected);
        Dictionary inPlace;
        // Both ways of loading must split alike. The text stays alive and unchanged until the
        // comparison is done, so this holds whether or not LoadInPlace copies it.
        inPlace.LoadInPlace(text);
        QCOMPARE(entries(inPlace), expected);
    }

    // Fault guarded: a short list lives inside the string object, so a moved or
    // copied dictionary must not keep pointing into the old one.
    void copiesAndMovesKeepTheirText()
    {
        auto make = [] {
            Dictionary d;
            // Ten bytes, short enough for common string implementations to keep inside the object
            // instead of on the heap.
            d.Load("cat\r\ndog\r\n");
            return d;
        };
        Dictionary moved = make();
        Dictionary copy = moved;
        Dictionary assigned;
        assigned = copy;
        std::string overwrite(64, 'x');  // reuse whatever the temporary's memory was
        // Reads each dictionary only after the others exist and memory has been reused. Contains
        // goes through the entries a second time, by way of the search.
        for (const Dictionary* d : {&moved, &copy, &assigned}) {
            QCOMPARE(entries(*d), (std::vector<std::string>{"cat", "dog"}));
            QVERIFY(d->Contains("DOG"));
        }
    }

    void reloadReplacesEntries()
    {
        Dictionary d;
        d.Load("cat\r\ndog\r\n");
        d.Load("emu\r\n");
        QCOMPARE(entries(d), std::vector<std::string>{"emu"});
        // Guards against a reload that adds to the old list: the old words must be gone from
        // lookup as well as from the entries.
        QVERIFY(!d.Contains("cat"));
    }

    void contains_data()
    {
        QTest::addColumn<std::string>("list");
        QTest::addColumn<std::string>("word");
        QTest::addColumn<bool>("found");
        // In order both by bytes and with case ignored, so a binary search is valid here.
        const std::string sorted = "a\r\naardvark\r\ncat\r\nzymurgy\r\n";
        QTest::newRow("lower case") << sorted << std::string("aardvark") << true;
        QTest::newRow("upper case") << sorted << std::string("AARDVARK") << true;
        QTest::newRow("mixed case") << sorted << std::string("AardVark") << true;
        // This word and the next differ from an entry only in length, which catches a comparison
        // that stops at the shorter of the two.
        QTest::newRow("one letter more") << sorted << std::string("aardvarkz") << false;
        QTest::newRow("one letter less") << sorted << std::string("aardvar") << false;
        QTest::newRow("first entry") << sorted << std::string("a") << true;
        QTest::newRow("last entry") << sorted << std::string("zymurgy") << true;
        // "0" sorts before "a" and "zzz" after "zymurgy", so these two rows push a search off
        // either end of the list.
        QTest::newRow("before all") << sorted << std::string("0") << false;
        QTest::newRow("after all") << sorted << std::string("zzz") << false;
        QTest::newRow("empty word, no empty line") << sorted << std::string() << false;
        // An empty word is found only if the list has an empty line. Here that line follows "a",
        // so the list is also out of order.
        QTest::newRow("empty word, empty line") << std::string("a\r\n\r\nb\r\n") << std::string() << true;
        // Out of order from the first pair on, so a search that assumed order could miss words
        // that are present.
        const std::string unsorted = "dog\r\nCat\r\napple\r\nZebra\r\n";
        QTest::newRow("unsorted list, capital entry") << unsorted << std::string("cat") << true;
        QTest::newRow("unsorted list, last entry") << unsorted << std::string("ZEBRA") << true;
        QTest::newRow("unsorted list, absent") << unsorted << std::string("emu") << false;
        QTest::newRow("empty list") << std::string() << std::string("cat") << false;
    }

    void contains()
    {
        QFETCH(std::string, list);
        QFETCH(std::string, word);
        QFETCH(bool, found);
        Dictionary d;
        d.LoadInPlace(list);
        QCOMPARE(d.Contains(word), found);
        // Also tests the table itself: a row with the wrong expected answer disagrees with the
        // scan.
        QCOMPARE(scanContains(d, word), found);
    }

    // Fault guarded: capitals looked for only in the list's first 64 bytes, so a list in
    // byte order but out of folded order past them is searched as if it were sorted.
    void capitalsPastTheFirstBlock_data()
    {
        QTest::addColumn<std::string>("list");
        // Lower-case lines in order, at least the given number of bytes of them.
        auto filler = [](std::size_t bytes) {
            // Lines run "aaa", "aab" and so on, five bytes each with the line end. Asking for 80
            // gives exactly 80 bytes, asking for 64 gives 65. They all start with "a" and so sort
            // before the tail.
            std::string text;
            for (char a = 'a'; a <= 'z' && text.size() < bytes; ++a) {
                for (char b = 'a'; b <= 'z' && text.size() < bytes; ++b)
                    text += std::string{'a', a, b} + "\r\n";
            }
            return text;
        };
        // "bZ" comes before "ba" by bytes but after "by" once case is ignored.
        const std::string tail = "bZ\r\nba\r\nbb\r\nbc\r\nbd\r\nbe\r\nbf\r\nbg\r\nbh\r\n";
        QTest::newRow("capital in the second block") << filler(80) + tail;
        QTest::newRow("capital far into the list") << filler(2000) + tail;
        // The capital is at index 66 and the text is 75 bytes long, so the second block of 64
        // holds only 11 bytes.
        QTest::newRow("capital in a short last block") << filler(64) + std::string("bZ\r\nba\r\nbb");
    }

    void capitalsPastTheFirstBlock()
    {
        QFETCH(std::string, list);
        // The capital's index is 81, 2001 and 66 in the three rows, past the first 64 bytes in
        // each.
        QVERIFY(list.find('Z') > 64);
        Dictionary d;
        d.LoadInPlace(list);
        const std::vector<std::string> byBytes = entries(d);
        // Without byte order the list could be rejected for that reason alone, and the search for
        // capitals would go untested.
        QVERIFY(std::is_sorted(byBytes.begin(), byBytes.end()));
        VerifyFindsEveryEntry(d);
        if (QTest::currentTestFailed())
            return;
        // "bi" would come just after the last line, "bh", so a lookup must end there without a
        // match.
        QVERIFY(!d.Contains("bi"));
    }

    void caption_data()
    {
        QTest::addColumn<std::string>("list");
        QTest::addColumn<std::string>("caption");
        // The number shown is one less than the number of entries: three entries give 2, and the
        // closing NULs add none. A single entry gives 0, as the next row shows.
        QTest::newRow("three words") << std::string("a\r\nb\r\nc\r\n\0\0\0", 12)
                                     << std::string("Tarnwick (2 words in dictionary).");
        QTest::newRow("one word") << std::string("a") << std::string("Tarnwick (0 words in dictionary).");
    }

    void caption()
    {
        QFETCH(std::string, list);
        QFETCH(std::string, caption);
        Dictionary d;
        d.Load(list);
        QCOMPARE(tarnwick::DictionaryCaption(d), caption);
    }

    // The binary search must answer as the scan does for every word of the real list.
    void embeddedListAgreesWithScan()
    {
        const std::string list = embeddedList();
        QVERIFY(!list.empty());
        Dictionary d;
        d.Load(list);
        // Exact size and end words of the real list; a change to the word list has to be matched
        // here.
        QCOMPARE(d.Count(), std::size_t(111593));
        QCOMPARE(d.Entry(0), std::string_view("a"));
        QCOMPARE(d.Entry(d.Count() - 1), std::string_view("zymurgy"));
        for (std::size_t i = 0; i < d.Count(); ++i) {
            std::string word(d.Entry(i));
            if (!d.Contains(word))
                QFAIL(("missing " + word).c_str());
            for (char& c : word)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (!d.Contains(word))
                QFAIL(("missing upper-case " + word).c_str());
        }
        // The expected answers come from the scan, not from the table. "a\r" and the words with
        // spaces check that neither line ends nor blanks are trimmed or matched.
        const std::vector<std::string> nearMisses = {"aardvarkz", "aa", "zymurgyz", "zz", "", "catt", "ca",
                                                     "hous",      "a ", " a", "a\r",       "mountainss"};
        for (const std::string& miss : nearMisses)
            QCOMPARE(d.Contains(miss), scanContains(d, miss));
        // Every entry's one-letter-longer and one-letter-shorter neighbours, on a sample.
        for (std::size_t i = 0; i < d.Count(); i += 97) {
            // A step of 97 takes 1151 of the 111593 entries. Each is probed three times, and the
            // scan reads the whole list for an absent word, which is why only a sample is used.
            const std::string word(d.Entry(i));
            // For "a" the probes are "aq", the empty word and "xa".
            for (const std::string& probe : {word + "q", word.substr(0, word.size() - 1), "x" + word}) {
                if (d.Contains(probe) != scanContains(d, probe))
                    QFAIL(("disagree on " + probe).c_str());
            }
        }
    }

    // Fault guarded: the order was checked up to the last pair only, so a list out of order
    // there alone was searched as sorted and lost an entry.
    void lastPairOutOfOrder_data()
    {
        QTest::addColumn<std::string>("list");
        // With case ignored this is "b", "a". Two entries have a single pair, which is both the
        // first and the last.
        QTest::newRow("two entries, capital last") << std::string("b\r\nA\r\n");
        QTest::newRow("two entries, lower case") << std::string("b\r\na\r\n");
        QTest::newRow("two entries, no line end") << std::string("b\r\na");
        QTest::newRow("lower case, last pair") << std::string("apple\r\ncat\r\ndog\r\nzebra\r\nemu\r\n");
        QTest::newRow("capitals, last pair") << std::string("Apple\r\ncat\r\nDog\r\nzebra\r\nEmu\r\n");
        // Folded, the list reads ant, bee, cat, cow, cat: in order until the last pair, and with
        // "cat" in it twice.
        QTest::newRow("last pair by case only") << std::string("ant\r\nbee\r\ncat\r\nCow\r\nCAT\r\n");
        // The three words share "aardvark" and differ only in the ninth letter, so a comparison of
        // eight bytes alone would call them equal and miss the wrong order.
        QTest::newRow("same first 8 bytes, last pair") << std::string("aardvarks\r\naardvarkz\r\naardvarka\r\n");
    }

    void lastPairOutOfOrder()
    {
        QFETCH(std::string, list);
        Dictionary d;
        d.LoadInPlace(list);
        // Fewer than two entries would have no last pair, and the test would prove nothing.
        QVERIFY(d.Count() >= 2);
        VerifyFindsEveryEntry(d);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!d.Contains("zzz"));
    }
};

QTEST_GUILESS_MAIN(TestDictionary)
#include "test_dictionary.moc"
