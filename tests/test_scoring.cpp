/*
 * Checks scoring rules without a window, from a bare word length up to a running Game. Words come
 * from a small in-memory Dictionary and letters from a padded pool, so the results don't depend on
 * the word list the program ships. WordPoints is pinned to fixed numbers first, and checkWord then
 * relies on it for the points it expects. The Game tests call Start, then Pick, then Submit, and
 * read back the state that submissions build up: score, found words and longest word.
 */
#include "game.h"
#include "gridtext.h"

#include <QTest>

using namespace tarnwick;

// QTest keeps column values by their meta type, so Verdict needs one to serve as a column and be
// read with QFETCH.
Q_DECLARE_METATYPE(tarnwick::Verdict)

namespace {

// Lower case with CRLF line ends, while the tests mostly submit capitals, so a match has to bridge
// both. "at" is listed so that refusing it can only come from its length.
const char* const kWords = "cat\r\neye\r\nhouse\r\ntable\r\nelephant\r\nmountains\r\nat\r\n";

Dictionary words()
{
    Dictionary d;
    d.Load(kWords);
    return d;
}

// A pool of 121 letters: the given ones, then Q for the rest.
std::string pool(std::string letters)
{
    // None of the listed words holds a Q, so the padding can't supply a letter that a row means to
    // be missing.
    letters.resize(kCellCount, 'Q');
    return letters;
}

}  // namespace

class TestScoring : public QObject {
    Q_OBJECT

private slots:
    void points_data()
    {
        // The rate per letter rises by 5 from 10 at three letters to 40 at nine, then stays: 7 x
        // 30 = 210, 9 x 40 = 360, 10 x 40 = 400. Below three letters a word earns 0.
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("points");
        QTest::newRow("CAT") << "CAT" << 30;
        QTest::newRow("four letters") << "ABCD" << 60;
        QTest::newRow("HOUSE") << "HOUSE" << 100;
        QTest::newRow("six letters") << "ABCDEF" << 150;
        QTest::newRow("seven letters") << "ABCDEFG" << 210;
        QTest::newRow("ELEPHANT") << "ELEPHANT" << 280;
        QTest::newRow("MOUNTAINS") << "MOUNTAINS" << 360;
        QTest::newRow("ten letters") << "ABCDEFGHIJ" << 400;
        QTest::newRow("two letters") << "AT" << 0;
    }

    void points()
    {
        QFETCH(QString, word);
        QFETCH(int, points);
        // Just the length goes in, which is why made-up words such as ABCD can stand in the table.
        QCOMPARE(WordPoints(std::size_t(word.size())), points);
    }

    void checkWord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("word");
        // Has enough copies for the accepted words but no Z, which the ZZZ row needs.
        const QString all = "CATHOUSEBLEPHANTMOUNTAINSEYE";
        QTest::newRow("accepted") << "CAT" << all << QStringList{} << Verdict::Accepted << "CAT";
        QTest::newRow("accepted in lower case") << "cat" << all << QStringList{} << Verdict::Accepted << "CAT";
        QTest::newRow("surrounding blanks and controls trimmed")
            << " \tCAT\r\n" << all << QStringList{} << Verdict::Accepted << "CAT";
        QTest::newRow("empty") << "" << all << QStringList{} << Verdict::TooShort << "";
        // AT is in the list and its letters are on the grid, so this row fails if the length check
        // doesn't come first.
        QTest::newRow("two letters, even in the list") << "AT" << all << QStringList{} << Verdict::TooShort << "AT";
        QTest::newRow("blanks do not count as letters")
            << "  AT  " << all << QStringList{} << Verdict::TooShort << "AT";
        QTest::newRow("letter not on the grid") << "CAT" << "CAB" << QStringList{} << Verdict::IllegalLetters << "CAT";
        QTest::newRow("letter used twice, one copy") << "EYE" << "EY" << QStringList{} << Verdict::IllegalLetters
                                                     << "EYE";
        QTest::newRow("letter used twice, two copies") << "EYE" << "EYE" << QStringList{} << Verdict::Accepted
                                                       << "EYE";
        // ZZZ fails both the letter check and the list check; the verdict shows which one runs
        // first.
        QTest::newRow("letters checked before the list")
            << "ZZZ" << all << QStringList{} << Verdict::IllegalLetters << "ZZZ";
        QTest::newRow("not in list") << "TAC" << all << QStringList{} << Verdict::NotInWordList << "TAC";
        // TAC is marked as found though it isn't in the list, a state that serves to show the
        // order of the last two checks.
        QTest::newRow("list checked before found words")
            << "TAC" << all << QStringList{"TAC"} << Verdict::NotInWordList << "TAC";
        QTest::newRow("already found") << "CAT" << all << QStringList{"CAT"} << Verdict::AlreadyFound << "CAT";
        QTest::newRow("already found, other case")
            << "cat" << all << QStringList{"CAT"} << Verdict::AlreadyFound << "CAT";
        QTest::newRow("nothing on the grid yet") << "CAT" << "" << QStringList{} << Verdict::IllegalLetters << "CAT";
    }

    void checkWord()
    {
        QFETCH(QString, typed);
        QFETCH(QString, letters);
        QFETCH(QStringList, found);
        QFETCH(Verdict, verdict);
        QFETCH(QString, word);
        std::vector<std::string> foundWords;
        for (const QString& f : found)
            foundWords.push_back(f.toStdString());
        // An empty column stays an empty pool; padding it would give a grid full of Qs instead of
        // one without letters.
        const std::string poolLetters = letters.isEmpty() ? std::string() : pool(letters.toStdString());
        const Submission s = CheckWord(typed.toStdString(), poolLetters, words(), foundWords);
        QCOMPARE(s.verdict, verdict);
        QCOMPARE(QString::fromStdString(s.word), word);
        // Points follow the trimmed word, not the typed text: " \tCAT\r\n" has seven characters
        // but must earn 30, not 210. A refusal must carry 0.
        QCOMPARE(s.points, verdict == Verdict::Accepted ? WordPoints(s.word.size()) : 0);
    }

    // The letter check takes each letter from its own copy, wherever on the grid it lies.
    void letterCheckBlanksUsedCopies()
    {
        QVERIFY(HasLettersIn("EYE", pool("EYE")));
        QVERIFY(!HasLettersIn("EYE", pool("EY")));
        QVERIFY(HasLettersIn("EYE", pool("QQEQQYQQQE")));
        // Positions count from 1, which leaves 0 to mean "not found". The lower case e must match
        // the capital.
        QCOMPARE(FindLetter('e', "QQE"), std::size_t(3));
        QCOMPARE(FindLetter('Z', "QQE"), std::size_t(0));
    }

    // The scores column holds the running total after each submission, not the points of that
    // word: CAT then MOUNTAINS gives 30, then 30 + 360 = 390.
    void gameSubmissions_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("longest");
        QTest::newRow("CAT twice scores once")
            << QStringList{"CAT", "CAT"} << QList<int>{30, 30} << QStringList{"CAT"} << "CAT";
        QTest::newRow("an equal length keeps the first longest")
            << QStringList{"HOUSE", "TABLE"} << QList<int>{100, 200} << QStringList{"HOUSE", "TABLE"} << "HOUSE";
        QTest::newRow("a longer word replaces it")
            << QStringList{"CAT", "MOUNTAINS"} << QList<int>{30, 390} << QStringList{"CAT", "MOUNTAINS"}
            << "MOUNTAINS";
        // One refusal of each kind before a good word: EYE lacks its letters, TAC isn't listed and
        // AT is too short.
        QTest::newRow("refusals change nothing")
            << QStringList{"EYE", "TAC", "AT", "HOUSE"} << QList<int>{0, 0, 0, 100} << QStringList{"HOUSE"}
            << "HOUSE";
        QTest::newRow("ELEPHANT") << QStringList{"ELEPHANT"} << QList<int>{280} << QStringList{"ELEPHANT"}
                                  << "ELEPHANT";
    }

    void gameSubmissions()
    {
        QFETCH(QStringList, typed);
        QFETCH(QList<int>, scores);
        QFETCH(QStringList, found);
        QFETCH(QString, longest);
        // Every letter these words need, and no Y.
        Game game;
        game.Start(pool("CATHOUSETABLELPHNMOUNTAINS"));
        const Dictionary dictionary = words();
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // Gives LastCell something to lose, so the check after Submit means something. The
            // pick doesn't spell the word: Submit judges the typed text against the grid's
            // letters.
            game.Pick({0, 0});
            game.Submit(typed[i].toStdString(), dictionary);
            QCOMPARE(game.LastCell(), kNoCell);  // every submission ends the word
            QCOMPARE(game.Score(), scores[i]);
        }
        QStringList foundWords;
        for (const std::string& w : game.FoundWords())
            foundWords << QString::fromStdString(w);
        QCOMPARE(foundWords, found);
        QCOMPARE(QString::fromStdString(game.LongestWord()), longest);
    }

    // E, Y, E is a legal path on a grid with one E beside a Y, yet the word needs two Es.
    void eyeOnOneE()
    {
        Game game;
        game.Start(GridFromRows({"EYQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                 "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                 "QQQQQQQQQQQ"}));
        // All three picks must succeed, the last one back on the first cell, so the refusal below
        // comes from Submit counting letters and not from the path.
        QVERIFY(game.Pick({0, 0}));
        QVERIFY(game.Pick({1, 0}));
        QVERIFY(game.Pick({0, 0}));
        const auto result = game.Submit("EYE", words());
        QCOMPARE(result.submission.verdict, Verdict::IllegalLetters);
        QCOMPARE(game.Score(), 0);
    }
};

QTEST_GUILESS_MAIN(TestScoring)
#include "test_scoring.moc"
