/*
 * Checks the letter grid: how it is filled, shuffled and laid out, and which cells may be picked
 * next. Tests drive a Game through Start or Generate, then Shuffle, Rearrange, Pick and Submit,
 * and read back the cells, the pool of letters, the list of layouts and the last pick. The pool
 * keeps the letters as first given, while the cells change with each new layout. Random engines
 * get fixed seeds, so each run sees the same grids, and the statistical limits are wide enough to
 * show a skewed draw without being delicate.
 */
#include "game.h"
#include "gridtext.h"

#include <QTest>

#include <algorithm>
#include <map>

using namespace tarnwick;

// Lets Cell be a column type in the pick and neighbour tables.
Q_DECLARE_METATYPE(tarnwick::Cell)

class TestGrid : public QObject {
    Q_OBJECT

private slots:
    void generateFillsColumnByColumn()
    {
        RandomEngine random(7);
        Game game;
        game.Generate(random);
        const std::string& pool = game.LetterPool();
        QCOMPARE(pool.size(), std::size_t(kCellCount));
        QVERIFY(std::all_of(pool.begin(), pool.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
        // Column c starts at index 11 * c, so the cell in column 2, row 5 is letter 27 of the
        // pool.
        for (int c = 0; c < kGridSize; ++c) {
            for (int r = 0; r < kGridSize; ++r)
                QCOMPARE(game.LetterAt({c, r}), pool[11 * c + r]);
        }
    }

    // Independent uniform letters: over many grids every letter turns up near 1/26 of the time.
    void generateIsUniform()
    {
        RandomEngine random(11);
        std::map<char, int> counts;
        const int grids = 400;
        for (int i = 0; i < grids; ++i) {
            for (char c : GenerateLetters(random))
                ++counts[c];
        }
        // The loop below visits only letters that turned up, so a missing one has to be caught
        // here.
        QCOMPARE(int(counts.size()), 26);
        // 400 * 121 / 26 is about 1862, and 15% of that is 279, more than six times the usual
        // chance spread of about 42.
        const double expected = grids * kCellCount / 26.0;
        for (const auto& [letter, count] : counts)
            QVERIFY2(std::abs(count - expected) < expected * 0.15, std::string(1, letter).c_str());
    }

    void generateResetsTheGame()
    {
        Dictionary dictionary;
        dictionary.Load("cat\r\n");
        RandomEngine random(3);
        Game game;
        std::string letters = "CAT";
        // Fills the rest with Q. Filling is by column, so C, A and T stand in rows 0 to 2 of
        // column 0, where they can be joined.
        letters.resize(kCellCount, 'Q');
        game.Start(letters);
        QCOMPARE(game.Submit("CAT", dictionary).submission.verdict, Verdict::Accepted);
        game.Pick({0, 0});
        // Time has to pass, or the check of SecondsLeft at the end would hold without any reset.
        for (int i = 0; i < 20; ++i)
            game.Tick();
        // Makes sure there is something to reset; otherwise a score of 0 afterwards would prove
        // nothing.
        QVERIFY(game.Score() > 0);

        game.Generate(random);
        QCOMPARE(game.Score(), 0);
        QVERIFY(game.FoundWords().empty());
        QVERIFY(game.LongestWord().empty());
        QCOMPARE(game.LastCell(), kNoCell);
        QCOMPARE(game.SecondsLeft(), kGameSeconds);
    }

    void shuffleKeepsLettersAndPool()
    {
        RandomEngine random(5);
        Game game;
        game.Generate(random);
        QVERIFY(game.Pick({4, 4}));
        const std::string pool = game.LetterPool();
        // A copy, so it still holds the old layout after the shuffle.
        const std::string before = game.Cells();
        game.Shuffle(random);
        QCOMPARE(game.LetterPool(), pool);
        QVERIFY(game.Cells() != before);
        std::string sortedCells = game.Cells();
        std::string sortedPool = pool;
        std::sort(sortedCells.begin(), sortedCells.end());
        std::sort(sortedPool.begin(), sortedPool.end());
        // Equal once sorted means the same letters, each as often as before: none lost, none
        // doubled.
        QCOMPARE(sortedCells, sortedPool);
        // The pick belongs to the position, whatever letter now stands there.
        QCOMPARE(game.LastCell(), (Cell{4, 4}));
    }

    void shuffleBeforeFirstGameChangesNothing()
    {
        RandomEngine random(5);
        Game game;
        game.Shuffle(random);
        // Before a game the layout is empty rather than 121 blanks, and a shuffle must not record
        // it as an arrangement.
        QVERIFY(game.Cells().empty());
        QVERIFY(game.LetterPool().empty());
        QVERIFY(game.Arrangements().empty());
    }

    // Fault guarded: a review that forgot the layouts a Shuffle replaced, or kept those of the game before.
    void arrangementsOfOneGame()
    {
        RandomEngine random(8);
        Game game;
        game.Generate(random);
        const std::string generated = game.Cells();
        QCOMPARE(game.Arrangements(), std::vector<std::string>{generated});

        game.Shuffle(random);
        const std::string first = game.Cells();
        game.Shuffle(random);
        // Layouts are listed in the order they were shown, the generated one first and the current
        // one last.
        QCOMPARE(game.Arrangements(), (std::vector<std::string>{generated, first, game.Cells()}));

        game.Generate(random);
        QCOMPARE(game.Arrangements(), std::vector<std::string>{game.Cells()});
        QVERIFY(game.Cells() != generated);

        std::string letters = "CAT";
        letters.resize(kCellCount, 'Q');
        // Gives the old game a second layout, so Start is seen to drop more than one.
        game.Shuffle(random);
        game.Start(letters);
        QCOMPARE(game.Arrangements(), std::vector<std::string>{letters});
        std::string moved = letters;
        // Swaps the C in the corner with a Q in the middle, so the new layout surely differs from
        // the old.
        std::swap(moved[0], moved[60]);
        game.Rearrange(moved);
        QCOMPARE(game.Cells(), moved);
        // Rearranging replaces the cells and adds a layout, but leaves the pool as the game was
        // started with.
        QCOMPARE(game.LetterPool(), letters);
        QCOMPARE(game.Arrangements(), (std::vector<std::string>{letters, moved}));
    }

    void shuffleLettersIsAPermutation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("one") << "A";
        QTest::newRow("repeats") << "AAB";
        QTest::newRow("alphabet") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    }

    void shuffleLettersIsAPermutation()
    {
        QFETCH(QString, text);
        RandomEngine random(9);
        const std::string in = text.toStdString();
        // Sorting both sides ignores the order and compares how often each letter occurs, so "AAB"
        // must keep both its As. The empty text must come back empty.
        std::string out = ShuffleLetters(in, random);
        std::string a = in;
        std::sort(a.begin(), a.end());
        std::sort(out.begin(), out.end());
        QCOMPARE(out, a);
    }

    // Draws over the full length, not the letters left: every position is reachable by every letter.
    void shuffleLettersReachesEveryOrder()
    {
        RandomEngine random(13);
        std::map<std::string, int> seen;
        for (int i = 0; i < 6000; ++i)
            ++seen[ShuffleLetters("ABC", random)];
        // Three different letters have six orders. This count comes first because an order never
        // seen would not be in the map checked below.
        QCOMPARE(int(seen.size()), 6);
        // 6000 shuffles give about 1000 of each order, with a chance spread near 29, so a limit of
        // 200 either way shows a real bias.
        for (const auto& [order, count] : seen)
            QVERIFY2(count > 800 && count < 1200, order.c_str());
    }

    // The marker cannot be told from a letter, so a '0' would make the draw go on forever.
    void shuffleLettersRefusesTheMarker()
    {
        RandomEngine random(1);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ShuffleLetters("A0B", random));
    }

    void layRowByRow()
    {
        std::string shuffled;
        for (int k = 0; k < kCellCount; ++k)
            shuffled.push_back(char('A' + k % 26));
        // Letter k goes to column k % 11, row k / 11, unlike the column-by-column filling of a new
        // grid. CellIndex turns the position back into an index of the result.
        const std::string cells = LayRowByRow(shuffled);
        QCOMPARE(cells[CellIndex({0, 0})], 'A');
        QCOMPARE(cells[CellIndex({1, 0})], 'B');   // column advances first
        QCOMPARE(cells[CellIndex({10, 0})], 'K');
        QCOMPARE(cells[CellIndex({0, 1})], 'L');   // then the next row
        // The last letter, k = 120, lands in the far corner; 120 % 26 is 16, a Q.
        QCOMPARE(cells[CellIndex({10, 10})], char('A' + 120 % 26));
    }

    void pickingRule_data()
    {
        QTest::addColumn<Cell>("last");
        QTest::addColumn<Cell>("cell");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("first pick anywhere") << kNoCell << Cell{10, 3} << true;
        QTest::newRow("first pick in a corner") << kNoCell << Cell{0, 0} << true;
        QTest::newRow("same cell twice") << Cell{5, 5} << Cell{5, 5} << false;
        QTest::newRow("right") << Cell{5, 5} << Cell{6, 5} << true;
        QTest::newRow("diagonal up left") << Cell{5, 5} << Cell{4, 4} << true;
        QTest::newRow("diagonal down right") << Cell{5, 5} << Cell{6, 6} << true;
        QTest::newRow("two columns away") << Cell{5, 5} << Cell{7, 5} << false;
        QTest::newRow("two rows away") << Cell{5, 5} << Cell{5, 3} << false;
        // One column but two rows away: both distances must be at most one, so being close in one
        // direction is not enough.
        QTest::newRow("knight's move") << Cell{5, 5} << Cell{6, 7} << false;
        QTest::newRow("corner to its neighbour") << Cell{0, 0} << Cell{1, 1} << true;
        QTest::newRow("corner, two away") << Cell{0, 0} << Cell{0, 2} << false;
        QTest::newRow("edge, along it") << Cell{10, 5} << Cell{10, 6} << true;
        // Column 11 is next to column 10, so only the check against the grid's edge can refuse
        // this.
        QTest::newRow("off the grid") << Cell{10, 5} << Cell{11, 5} << false;
        // Having no last pick lifts the neighbour rule but not the limits of the grid.
        QTest::newRow("off the grid, first") << kNoCell << Cell{-1, 0} << false;
    }

    void pickingRule()
    {
        QFETCH(Cell, last);
        QFETCH(Cell, cell);
        QFETCH(bool, accepted);
        QCOMPARE(AcceptsPick(last, cell), accepted);
    }

    void neighbourBlock_data()
    {
        QTest::addColumn<Cell>("last");
        QTest::addColumn<int>("neighbours");
        QTest::newRow("no pick") << kNoCell << 0;
        QTest::newRow("corner") << Cell{0, 0} << 4;  // itself and three others
        // Two columns of three rows remain, since the column to the left of column 0 does not
        // exist.
        QTest::newRow("edge") << Cell{0, 5} << 6;
        // The block includes the last pick itself, although picking that cell again is refused.
        QTest::newRow("middle") << Cell{5, 5} << 9;
        QTest::newRow("far corner") << Cell{10, 10} << 4;
    }

    // The red block: the last pick and its neighbours, cut off by the edge.
    void neighbourBlock()
    {
        QFETCH(Cell, last);
        QFETCH(int, neighbours);
        int count = 0;
        for (int c = 0; c < kGridSize; ++c) {
            for (int r = 0; r < kGridSize; ++r)
                count += CellIsNeighbour(last, {c, r}) ? 1 : 0;
        }
        QCOMPARE(count, neighbours);
    }

    void pickSequence()
    {
        // Picking works from the last cell alone, so no letters need to be laid first.
        Game game;
        QVERIFY(game.Pick({3, 3}));
        QVERIFY(!game.Pick({5, 3}));  // refused: the last pick stays
        // This comparison is what shows that a refusal keeps the last pick: the next cell, {4, 3},
        // borders both {3, 3} and {5, 3} and would be accepted either way.
        QCOMPARE(game.LastCell(), (Cell{3, 3}));
        QVERIFY(game.Pick({4, 3}));
        QVERIFY(game.Pick({3, 3}));   // back to an earlier cell: A-B-A
        // Only the latest pick counts. The same cell was accepted a line earlier, coming from {4,
        // 3}, and is refused now that it is the last.
        QVERIFY(!game.Pick({3, 3}));
    }
};

// These tests use no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestGrid)
#include "test_grid.moc"
