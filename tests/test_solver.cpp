#include "game.h"
#include "gridtext.h"
#include "solver.h"
#include "wordlistfile.h"
#include "text.h"

#include <QTest>

#include <map>
#include <set>

using namespace tarnwick;

namespace {

Dictionary List(const char* words)
{
    Dictionary d;
    d.Load(words);
    return d;
}

std::string Blank()
{
    return std::string(kCellCount, 'Q');
}

std::set<std::string> WordsOf(const GridWords& result)
{
    std::set<std::string> words;
    for (const GridWord& w : result.words)
        words.insert(w.word);
    return words;
}

// Whether the path is a legal walk spelling the word on the cells.
bool IsWalk(const GridWord& w, const std::string& cells)
{
    if (w.path.size() != w.word.size())
        return false;
    for (std::size_t i = 0; i < w.path.size(); ++i) {
        if (!IsOnGrid(w.path[i]) || cells[CellIndex(w.path[i])] != w.word[i])
            return false;
        if (i > 0 && !AcceptsPick(w.path[i - 1], w.path[i]))
            return false;
    }
    return true;
}

// The slow way: for each word, whether some walk spells it, trying every start and every step.
bool CanWalk(const std::string& word, const std::string& cells)
{
    std::set<int> ends;
    for (int i = 0; i < kCellCount; ++i) {
        if (cells[i] == word[0])
            ends.insert(i);
    }
    for (std::size_t k = 1; k < word.size() && !ends.empty(); ++k) {
        std::set<int> next;
        for (int from : ends) {
            const Cell a{from / kGridSize, from % kGridSize};
            for (int to = 0; to < kCellCount; ++to) {
                const Cell b{to / kGridSize, to % kGridSize};
                if (cells[to] == word[k] && AcceptsPick(a, b))
                    next.insert(to);
            }
        }
        ends = std::move(next);
    }
    return !ends.empty();
}

std::set<std::string> BruteForce(const Dictionary& d, const std::string& cells, const std::string& pool)
{
    std::set<std::string> words;
    for (std::size_t i = 0; i < d.Count(); ++i) {
        const std::string word = ToUpper(d.Entry(i));
        if (word.size() >= 3 && HasLettersIn(word, pool) && CanWalk(word, cells))
            words.insert(word);
    }
    return words;
}

}  // namespace

class TestSolver : public QObject {
    Q_OBJECT

private slots:
    void handMadeGrids_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("expected");
        const QString q = "QQQQQQQQQQQ";
        // A-B-A: back to the first cell is a legal walk.
        QTest::newRow("ABA revisits a cell") << QStringList{"ABQQQQQQQQQ", q, q, q, q, q, q, q, q, q, q}
                                             << "aba\r\nabab\r\nbab\r\n" << QStringList{};
        QTest::newRow("ABA with two As") << QStringList{"ABQQQQQQQQA", q, q, q, q, q, q, q, q, q, q}
                                         << "aba\r\nabab\r\nbab\r\n" << QStringList{"ABA"};
        // A double letter needs two copies that touch: one cell cannot be picked twice running.
        QTest::newRow("double letter, copies apart") << QStringList{"ELQQQQQQQQL", q, q, q, q, q, q, q, q, q, q}
                                                     << "ell\r\n" << QStringList{};
        QTest::newRow("double letter, copies touching") << QStringList{"ELLQQQQQQQQ", q, q, q, q, q, q, q, q, q, q}
                                                        << "ell\r\n" << QStringList{"ELL"};
        QTest::newRow("double letter, diagonal apart") << QStringList{"EQQQQQQQQQQ", "QLQQQQQQQQQ", q,
                                                                      "QQQLQQQQQQQ", q, q, q, q, q, q, q}
                                                 << "ell\r\n" << QStringList{};
        QTest::newRow("double letter, diagonal touching") << QStringList{"EQQQQQQQQQQ", "QLQQQQQQQQQ", "QQLQQQQQQQQ",
                                                                         q, q, q, q, q, q, q, q}
                                                          << "ell\r\n" << QStringList{"ELL"};
        // EYE walks E, Y, E on one E, but the word needs two.
        QTest::newRow("EYE on one E") << QStringList{"EYQQQQQQQQQ", q, q, q, q, q, q, q, q, q, q} << "eye\r\n"
                                      << QStringList{};
        QTest::newRow("EYE on two Es") << QStringList{"EYQQQQQQQQE", q, q, q, q, q, q, q, q, q, q} << "eye\r\n"
                                       << QStringList{"EYE"};
        QTest::newRow("no wrap from the last column") << QStringList{"QQQQQQQQQQC", "ATQQQQQQQQQ", q, q, q, q, q,
                                                                     q, q, q, q}
                                                      << "cat\r\n" << QStringList{};
        QTest::newRow("short words and other characters skipped")
            << QStringList{"CATQQQQQQQQ", q, q, q, q, q, q, q, q, q, q} << "at\r\nca-t\r\nCAT\r\ncat\r\n"
            << QStringList{"CAT"};
    }

    void handMadeGrids()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, list);
        QFETCH(QStringList, expected);
        std::vector<std::string> texts;
        for (const QString& r : rows)
            texts.push_back(r.toStdString());
        const std::string cells = GridFromRows({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6],
                                                texts[7], texts[8], texts[9], texts[10]});
        const std::string listText = list.toStdString();
        const GridWords result = Solver(List(listText.c_str())).Solve(cells, cells);
        std::set<std::string> want;
        for (const QString& w : expected)
            want.insert(w.toStdString());
        QCOMPARE(WordsOf(result), want);
        for (const GridWord& w : result.words)
            QVERIFY(IsWalk(w, cells));
    }

    // After a Shuffle the walk is on the layout as it stands, the letters come from the pool.
    void shuffledLayoutAndPool()
    {
        RandomEngine random(21);
        Game game;
        game.Start(GridFromRows({"CATQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                 "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                 "QQQQQQQZZZZ"}));
        game.Shuffle(random);
        const Solver solver(List("cat\r\nzzz\r\nqat\r\n"));
        const GridWords result = solver.Solve(game.Cells(), game.LetterPool());
        for (const GridWord& w : result.words)
            QVERIFY(IsWalk(w, game.Cells()));
        QCOMPARE(WordsOf(result), BruteForce(List("cat\r\nzzz\r\nqat\r\n"), game.Cells(), game.LetterPool()));
        // A layout with the letters of CAT apart but a pool that lacks a T: nothing to find.
        std::string cells = Blank();
        cells[CellIndex({0, 0})] = 'C';
        cells[CellIndex({1, 0})] = 'A';
        cells[CellIndex({2, 0})] = 'T';
        const Solver catOnly(List("cat\r\n"));
        QVERIFY(catOnly.Solve(cells, "CAQQ").words.empty());
        QCOMPARE(catOnly.Solve(cells, "CATQ").words.size(), std::size_t(1));
    }

    // Fault guarded: the review solved only the layout left after the last Shuffle, so it listed fewer
    // words than the player had found, with a total below the score shown.
    void wholeGameAcrossAShuffle()
    {
        // CAT and TACO lie on the first layout only, DOG and GOD on the second only, EMU on both
        // (elsewhere); COD is accepted although no layout holds a walk for it (built across the Shuffle).
        const std::string first = GridFromRows({"TACOQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                                "QQQQQQQQQQQ", "QQQQDQOQGQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                                "EMUQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ"});
        const std::string second = GridFromRows({"CQAQTQQQQQO", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                                 "QQQQQQQQQQQ", "QQQQDOGQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                                 "QQQQQQQQQQQ", "QQQQQQQQEMU", "QQQQQQQQQQQ"});
        const Dictionary d = List("act\r\ncat\r\ncod\r\ndog\r\nemu\r\ngod\r\ntaco\r\ntag\r\n");
        const Solver solver(d);
        Game game;
        game.Start(first);
        QCOMPARE(game.Submit("CAT", d).submission.verdict, Verdict::Accepted);
        game.Rearrange(second);
        QCOMPARE(game.Submit("DOG", d).submission.verdict, Verdict::Accepted);
        QCOMPARE(game.Submit("COD", d).submission.verdict, Verdict::Accepted);

        const GridWords review = solver.SolveGame(game);
        std::map<std::string, const GridWord*> listed;
        for (const GridWord& w : review.words)
            listed[w.word] = &w;
        QCOMPARE(WordsOf(review), (std::set<std::string>{"CAT", "COD", "DOG", "EMU", "GOD", "TACO"}));
        for (const std::string& word : game.FoundWords())
            QVERIFY2(listed.count(word) && listed[word]->found, word.c_str());
        QVERIFY(!listed["EMU"]->found);
        QVERIFY(!listed["GOD"]->found);
        QVERIFY(!listed["TACO"]->found);
        QCOMPARE(review.foundCount, int(game.FoundWords().size()));
        QCOMPARE(review.foundPoints, game.Score());
        QCOMPARE(review.maxScore, 210);

        // Paths only on the letters now shown, and there only for the words they hold.
        QVERIFY(listed["CAT"]->path.empty());
        QVERIFY(listed["TACO"]->path.empty());
        QVERIFY(listed["COD"]->path.empty());
        for (const char* now : {"DOG", "GOD", "EMU"})
            QVERIFY2(IsWalk(*listed[now], game.Cells()), now);
        QCOMPARE(listed["EMU"]->path.front(), (Cell{8, 9}));

        // Points first, then alphabetically, as for one grid.
        std::vector<std::string> order;
        for (const GridWord& w : review.words)
            order.push_back(w.word);
        QCOMPARE(order, (std::vector<std::string>{"TACO", "CAT", "COD", "DOG", "EMU", "GOD"}));

        // A new game forgets the old one's layouts and words.
        game.Start(first);
        const GridWords fresh = solver.SolveGame(game);
        QCOMPARE(WordsOf(fresh), (std::set<std::string>{"CAT", "EMU", "TACO"}));
        QCOMPARE(fresh.foundCount, 0);
        QCOMPARE(fresh.foundPoints, 0);
        QVERIFY(IsWalk(fresh.words.front(), first));
    }

    // Fault guarded: a Shuffle after the clock ran out made the review judge a game never played:
    // "Found 0 of 1106" where the layout played held 693 words, its words "earlier" with no path,
    // and words never on screen during play shown "now".
    void reviewOfTheGameAsPlayed_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("words");      // what the review lists
        QTest::addColumn<QStringList>("withPaths");  // those with a walk on the letters shown now
        // The first step starts the game on that layout; a layout's name later lays it out as a Shuffle does.
        QTest::newRow("a Shuffle after the end adds no words")
            << QStringList{"first", "CAT", "end", "second"} << QStringList{"CAT", "EMU", "TACO"}
            << QStringList{"EMU"};
        QTest::newRow("a Shuffle after a Stop, ended twice") << QStringList{"first", "CAT", "end", "second", "end"}
                                                             << QStringList{"CAT", "EMU", "TACO"}
                                                             << QStringList{"EMU"};
        QTest::newRow("a Shuffle during play counts") << QStringList{"first", "CAT", "second", "end"}
                                                      << QStringList{"CAT", "DOG", "EMU", "GOD", "TACO"}
                                                      << QStringList{"DOG", "EMU", "GOD"};
        QTest::newRow("a played layout shown again keeps its paths")
            << QStringList{"first", "CAT", "second", "end", "later", "first"}
            << QStringList{"CAT", "DOG", "EMU", "GOD", "TACO"} << QStringList{"CAT", "EMU", "TACO"};
        QTest::newRow("a later layout lends a found word its path")
            << QStringList{"first", "CAT", "second", "COD", "end", "later"}
            << QStringList{"CAT", "COD", "DOG", "EMU", "GOD", "TACO"} << QStringList{"COD"};
        QTest::newRow("while it runs, every layout so far") << QStringList{"first", "CAT", "second"}
                                                            << QStringList{"CAT", "DOG", "EMU", "GOD", "TACO"}
                                                            << QStringList{"DOG", "EMU", "GOD"};
        QTest::newRow("a new game starts afresh") << QStringList{"first", "CAT", "end", "start second"}
                                                  << QStringList{"DOG", "EMU", "GOD"}
                                                  << QStringList{"DOG", "EMU", "GOD"};
    }

    void reviewOfTheGameAsPlayed()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, words);
        QFETCH(QStringList, withPaths);
        // CAT and TACO lie on the first layout only, DOG and GOD on the second only, EMU on both; the
        // later one holds COD, none of the others, and is made of the same letters.
        const std::map<QString, std::string> layouts{
            {"first", GridFromRows({"TACOQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                    "QQQQDQOQGQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "EMUQQQQQQQQ", "QQQQQQQQQQQ",
                                    "QQQQQQQQQQQ"})},
            {"second", GridFromRows({"CQAQTQQQQQO", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                     "QQQQDOGQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQEMU",
                                     "QQQQQQQQQQQ"})},
            {"later", GridFromRows({"CODQQQQQQQQ", "QQQQQQQQQQQ", "QQQTQQAQQQQ", "QQQQQQQQQQQ", "QQQQQOQQQQG",
                                    "QQQQQQQQQQQ", "EQQMQQUQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                    "QQQQQQQQQQQ"})},
        };
        const Dictionary d = List("act\r\ncat\r\ncod\r\ndog\r\nemu\r\ngod\r\ntaco\r\ntag\r\n");
        const Solver solver(d);
        Game game;
        std::size_t shuffles = 0;
        for (const QString& step : steps) {
            if (step == u"end") {
                game.End();
            } else if (step.startsWith(u"start ")) {
                game.Start(layouts.at(step.mid(6)));
            } else if (layouts.count(step)) {
                if (game.Cells().empty()) {
                    game.Start(layouts.at(step));
                } else {
                    game.Rearrange(layouts.at(step));
                    ++shuffles;
                }
            } else {
                QCOMPARE(game.Submit(step.toStdString(), d).submission.verdict, Verdict::Accepted);
            }
        }
        // A Shuffle after the end still lays out the letters and is still one of the layouts shown.
        QCOMPARE(game.Arrangements().size(), steps.contains(u"start second") ? 1 : shuffles + 1);
        QCOMPARE(game.Arrangements().back(), game.Cells());

        const GridWords review = solver.SolveGame(game);
        QStringList listed;
        QStringList pathed;
        int points = 0;
        for (const GridWord& w : review.words) {
            listed << QString::fromStdString(w.word);
            points += w.points;
            if (!w.path.empty()) {
                pathed << QString::fromStdString(w.word);
                QVERIFY2(IsWalk(w, game.Cells()), w.word.c_str());
            }
            const bool accepted =
                std::find(game.FoundWords().begin(), game.FoundWords().end(), w.word) != game.FoundWords().end();
            QCOMPARE(w.found, accepted);
        }
        listed.sort();
        pathed.sort();
        QCOMPARE(listed, words);
        QCOMPARE(pathed, withPaths);
        QCOMPARE(review.maxScore, points);
        QCOMPARE(review.foundCount, int(game.FoundWords().size()));
        QCOMPARE(review.foundPoints, game.Score());
        // The window asks for the game as played; it must get the same review.
        const GridWords played = solver.SolvePlayed(game.Played());
        QCOMPARE(played.maxScore, review.maxScore);
        QCOMPARE(played.words.size(), review.words.size());
    }

    // A game read back from elsewhere may be damaged: it is judged on what can be read, and never crashes.
    void playedGameWithDamagedParts()
    {
        const std::string cells = GridFromRows({"CATQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                                "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                                "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ"});
        const Solver solver(List("act\r\ncat\r\n"));
        PlayedGame played{{cells.substr(0, 60), cells}, cells, {"CAT", "CAT"}, "CAT"};
        const GridWords review = solver.SolvePlayed(played);
        QCOMPARE(WordsOf(review), (std::set<std::string>{"CAT"}));
        QCOMPARE(review.foundCount, 1);  // a word listed twice is one word
        QCOMPARE(review.foundPoints, 30);
        QVERIFY(review.words.front().path.empty());  // no layout shown to draw on
        played.shown = cells;
        QVERIFY(IsWalk(solver.SolvePlayed(played).words.front(), cells));
    }

    // Without a Shuffle the game's review is the grid's own words.
    void wholeGameWithoutAShuffle()
    {
        RandomEngine random(1215);
        const QByteArray bytes = WordListFile();
        Dictionary d;
        d.Load({bytes.constData(), std::size_t(bytes.size())});
        const Solver solver(d);
        Game game;
        game.Generate(random);
        const GridWords grid = solver.Solve(game.Cells(), game.LetterPool());
        QVERIFY(grid.words.size() > 2);
        game.Submit(grid.words[0].word, d);
        game.Submit(grid.words[2].word, d);
        const GridWords review = solver.SolveGame(game);
        QCOMPARE(WordsOf(review), WordsOf(grid));
        QCOMPARE(review.maxScore, grid.maxScore);
        QCOMPARE(review.foundCount, 2);
        QCOMPARE(review.foundPoints, game.Score());
        for (const GridWord& w : review.words)
            QVERIFY(IsWalk(w, game.Cells()));
    }

    void pointsAndOrder()
    {
        std::string cells = GridFromRows({"HOUSEQQQQQQ", "CATQQQQQQQQ", "TQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                          "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ", "QQQQQQQQQQQ",
                                          "QQQQQQQQQQQ"});
        const GridWords result = Solver(List("act\r\ncat\r\nhouse\r\nhouses\r\n")).Solve(cells, cells);
        QCOMPARE(result.words.size(), std::size_t(3));
        QCOMPARE(result.words[0].word, std::string("HOUSE"));
        QCOMPARE(result.words[0].points, 100);
        QCOMPARE(result.words[1].word, std::string("ACT"));  // equal points: alphabetically
        QCOMPARE(result.words[2].word, std::string("CAT"));
        QCOMPARE(result.maxScore, 160);
    }

    // Many random grids, a small list: the solver finds what trying every walk finds.
    void agreesWithBruteForce()
    {
        const Dictionary d = List("aa\r\naaa\r\naab\r\naba\r\nabba\r\nbaa\r\nbab\r\nabc\r\ncab\r\ncabba\r\nbacca\r\n"
                                  "aaaa\r\nabcab\r\ncccc\r\nacab\r\nbbbbbb\r\nabcabcabc\r\n");
        const Solver solver(d);
        RandomEngine random(5);
        for (int grid = 0; grid < 300; ++grid) {
            std::string cells(kCellCount, 'Q');
            // Few A, B and C among many Q, so that some words fit and some do not.
            for (char& c : cells) {
                const int r = Random(random, 10);
                c = r < 1 ? 'A' : r < 2 ? 'B' : r < 3 ? 'C' : 'Q';
            }
            const std::string pool = grid % 2 ? cells : ShuffleLetters(cells, random);
            const GridWords result = solver.Solve(cells, pool);
            QCOMPARE(WordsOf(result), BruteForce(d, cells, pool));
            for (const GridWord& w : result.words)
                QVERIFY(IsWalk(w, cells));
        }
    }

    void fullListOnRandomGrids()
    {
        const QByteArray bytes = WordListFile();
        QVERIFY(!bytes.isEmpty());
        Dictionary d;
        d.Load({bytes.constData(), std::size_t(bytes.size())});
        const Solver solver(d);
        RandomEngine random(99);
        for (int grid = 0; grid < 3; ++grid) {
            Game game;
            game.Generate(random);
            const GridWords result = solver.Solve(game.Cells(), game.LetterPool());
            QVERIFY(!result.words.empty());
            // Every word found is one the game itself would accept.
            for (const GridWord& w : result.words) {
                QVERIFY(IsWalk(w, game.Cells()));
                Game copy = game;
                QCOMPARE(copy.Submit(w.word, d).submission.verdict, Verdict::Accepted);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSolver)
#include "test_solver.moc"
