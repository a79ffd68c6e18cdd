#include "game.h"
#include "gridtext.h"
#include "scoring.h"
#include "solver.h"
#include "text.h"
#include "wordlistfile.h"

#include <QPoint>
#include <QTest>

#include <set>

using namespace tarnwick;

namespace {

// Rows as short as the fixture needs, the rest of the grid dots: no letter is a dot.
std::string Grid(const QStringList& rows)
{
    std::string cells(kCellCount, '.');
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            cells[CellIndex({c, r})] = rows[r][c].toLatin1();
    }
    return cells;
}

QList<QPoint> Points(const std::vector<Cell>& path)
{
    QList<QPoint> points;
    for (Cell c : path)
        points << QPoint(c.column, c.row);
    return points;
}

// Whether the path spells the word on the cells, every step by the picking rule.
bool SpellsByPicks(const std::vector<Cell>& path, const std::string& word, const std::string& cells)
{
    if (path.size() != word.size())
        return false;
    Cell last = kNoCell;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!AcceptsPick(last, path[i]) || cells[CellIndex(path[i])] != word[i])
            return false;
        last = path[i];
    }
    return true;
}

const Dictionary& FullList()
{
    static const Dictionary words = [] {
        Dictionary d;
        const QByteArray bytes = WordListFile();
        d.Load({bytes.constData(), std::size_t(bytes.size())});
        return d;
    }();
    return words;
}

}  // namespace

class TestTrace : public QObject {
    Q_OBJECT

private slots:
    void keys_data()
    {
        // keys: a letter is typed, "(c,r)" picks a cell, '<' is Backspace, '!' is Escape.
        // taken: for each letter or pick, '+' taken or '-' refused.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<QPoint>>("path");

        QTest::newRow("a word only a diagonal walk spells")
            << QStringList{"C.T", ".A", "T"} << "cat" << "+++" << "CAT"
            << QList<QPoint>{{0, 0}, {1, 1}, {2, 0}};
        QTest::newRow("diagonal down to the right")
            << QStringList{"C", ".A", "..T"} << "cat" << "+++" << "CAT" << QList<QPoint>{{0, 0}, {1, 1}, {2, 2}};
        // The first A in reading order is shown, then the T moves the walk to the other one.
        QTest::newRow("two As beside the C, only one goes on")
            << QStringList{"CA", "A", "T"} << "cat" << "+++" << "CAT" << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}};
        QTest::newRow("the first letter's copy decided by the last")
            << QStringList{"C...C", "....A", "....T"} << "cat" << "+++" << "CAT"
            << QList<QPoint>{{4, 0}, {4, 1}, {4, 2}};
        QTest::newRow("A, B, A revisits the first cell")
            << QStringList{"AB"} << "aba" << "+++" << "ABA" << QList<QPoint>{{0, 0}, {1, 0}, {0, 0}};
        QTest::newRow("the same cell twice running is refused")
            << QStringList{"CAT"} << "caat" << "++-+" << "CAT" << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}};
        QTest::newRow("a letter on the grid but away from the word")
            << QStringList{"CA.....X"} << "cax" << "++-" << "CA" << QList<QPoint>{{0, 0}, {1, 0}};
        QTest::newRow("a letter nowhere on the grid") << QStringList{"CAT"} << "cz" << "+-" << "C"
                                                      << QList<QPoint>{{0, 0}};
        QTest::newRow("a first letter nowhere on the grid") << QStringList{"CAT"} << "zc" << "-+" << "C"
                                                            << QList<QPoint>{{0, 0}};
        QTest::newRow("no wrap from the last column to the next row")
            << QStringList{"..........C", "AT"} << "ca" << "+-" << "C" << QList<QPoint>{{10, 0}};
        QTest::newRow("capitals and small letters alike")
            << QStringList{"CAT"} << "cAt" << "+++" << "CAT" << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}};
        QTest::newRow("other characters are not letters") << QStringList{"C1T"} << "c1" << "+-" << "C"
                                                          << QList<QPoint>{{0, 0}};
        // CAT is shown through (1,0); Backspace gives back both As, and D takes the other.
        QTest::newRow("Backspace across a branch point")
            << QStringList{"CAT", "A", "D"} << "cat<d" << "++++" << "CAD" << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}};
        QTest::newRow("Backspace keeps the walk shown")
            << QStringList{"CAT", "A", "D"} << "cad<" << "+++" << "CA" << QList<QPoint>{{0, 0}, {0, 1}};
        QTest::newRow("Backspace past a refused letter")
            << QStringList{"CAT", "A", "D"} << "caz<<d" << "++-+" << "D" << QList<QPoint>{{0, 2}};
        QTest::newRow("Backspace on no word") << QStringList{"CAT"} << "<cat" << "+++" << "CAT"
                                              << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}};
        QTest::newRow("Escape clears the word") << QStringList{"CAT"} << "cat!" << "+++" << ""
                                                << QList<QPoint>{};
        QTest::newRow("after Escape any cell starts")
            << QStringList{"CAT"} << "ca!t" << "+++" << "T" << QList<QPoint>{{2, 0}};
        QTest::newRow("started by a pick, finished by typing")
            << QStringList{"CAT", "", "", "", "", ".....CAT"} << "(5,5)at" << "+++" << "CAT"
            << QList<QPoint>{{5, 5}, {6, 5}, {7, 5}};
        QTest::newRow("typing goes on from the cell picked, not another copy")
            << QStringList{"CAT", "", "", "", "", ".....CA"} << "(5,5)at" << "++-" << "CA"
            << QList<QPoint>{{5, 5}, {6, 5}};
        QTest::newRow("a pick far from the word is refused")
            << QStringList{"CAT"} << "c(5,5)at" << "+-++" << "CAT" << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}};
        QTest::newRow("a pick judged from the walk shown")
            << QStringList{"CAB", "A", "T"} << "ca(0,2)(2,0)" << "++-+" << "CAB"
            << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}};
        QTest::newRow("typed, picked, typed") << QStringList{"CAT", "ATE"} << "c(1,1)te" << "++++" << "CTTE"
                                              << QList<QPoint>{{0, 0}, {1, 1}, {2, 0}, {2, 1}};
        QTest::newRow("Backspace over a pick") << QStringList{"CAT", "A", "T"} << "c(1,0)<t" << "++-" << "C"
                                               << QList<QPoint>{{0, 0}};
    }

    void keys()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, keys);
        QFETCH(QString, taken);
        QFETCH(QString, word);
        QFETCH(QList<QPoint>, path);
        Game game;
        std::string cells = Grid(rows);
        game.Start(cells);
        QString got;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QChar key = keys[i];
            if (key == u'<') {
                game.Backspace();
            } else if (key == u'!') {
                game.ClearWord();
            } else if (key == u'(') {
                const qsizetype close = keys.indexOf(u')', i);
                const QStringList at = keys.mid(i + 1, close - i - 1).split(u',');
                got += game.Pick({at[0].toInt(), at[1].toInt()}) ? u'+' : u'-';
                i = close;
            } else {
                got += game.Type(key.toLatin1()) ? u'+' : u'-';
            }
            QVERIFY(SpellsByPicks(game.Path(), game.Word(), ToUpper(cells)));
            QCOMPARE(game.LastCell(), game.Path().empty() ? kNoCell : game.Path().back());
        }
        QCOMPARE(got, taken);
        QCOMPARE(QString::fromStdString(game.Word()), word);
        QCOMPARE(Points(game.Path()), path);
    }

    // Fault guarded: submitting the word being built read it after the submission had forgotten it.
    void submissionEndsTheWord()
    {
        Game game;
        game.Start(Grid({"CAT"}));
        Dictionary words;
        words.Load("cat\r\n");
        QVERIFY(game.Type('c') && game.Type('a') && game.Type('t'));
        QCOMPARE(game.Submit(game.Word(), words).submission.verdict, Verdict::Accepted);
        QVERIFY(game.Word().empty());
        QVERIFY(game.Path().empty());
        QCOMPARE(game.LastCell(), kNoCell);
        QVERIFY(game.Type('t'));  // anywhere again
    }

    void nothingTracedBeforeTheFirstGame()
    {
        Game game;
        QVERIFY(!game.Type('a'));
        QVERIFY(game.Word().empty());
    }

    // Fault guarded: after a Shuffle the trace went on over cells that had held the word's letters.
    void shuffleHoldsTheWalkWhereItIs()
    {
        Game game;
        const std::string cells = Grid({"CAT", "A", "D"});
        game.Start(cells);
        QVERIFY(game.Type('c') && game.Type('a'));
        QCOMPARE(Points(game.Path()), (QList<QPoint>{{0, 0}, {1, 0}}));
        // The same letters, C and the As moved away: the word and its walk stay as picks.
        std::string moved = cells;
        std::swap(moved[CellIndex({0, 0})], moved[CellIndex({8, 8})]);
        std::swap(moved[CellIndex({1, 0})], moved[CellIndex({9, 8})]);
        std::swap(moved[CellIndex({0, 1})], moved[CellIndex({8, 9})]);
        game.Rearrange(moved);
        QCOMPARE(QString::fromStdString(game.Word()), QStringLiteral("CA"));
        QCOMPARE(game.LastCell(), (Cell{1, 0}));
        QVERIFY(!game.Type('d'));  // beside the A that has gone, not the one now shown
        QVERIFY(game.Type('t'));   // (2,0), beside the last cell
        game.Backspace();
        QCOMPARE(Points(game.Path()), (QList<QPoint>{{0, 0}, {1, 0}}));
    }

    // Every word the solver finds on generated grids can be typed letter by letter, and the
    // walk shown spells it by picks; no word is traced that no walk spells.
    void everyWordOfGeneratedGridsTraces()
    {
        const Dictionary& words = FullList();
        QVERIFY(words.Count() > 0);
        const Solver solver(words);
        RandomEngine random(2026);
        constexpr int kGrids = 3;
        std::size_t traced = 0;
        std::size_t total = 0;
        for (int grid = 0; grid < kGrids; ++grid) {
            Game game;
            game.Generate(random);
            const GridWords result = solver.Solve(game.Cells(), game.LetterPool());
            QVERIFY(!result.words.empty());
            std::set<std::string> solved;
            for (const GridWord& w : result.words) {
                solved.insert(w.word);
                ++total;
                game.ClearWord();
                bool all = true;
                for (char letter : ToLower(w.word))
                    all = all && game.Type(letter);
                QVERIFY2(all, w.word.c_str());
                QVERIFY2(SpellsByPicks(game.Path(), w.word, game.Cells()), w.word.c_str());
                ++traced;
            }
            for (std::size_t i = 0; i < words.Count(); ++i) {
                const std::string word = ToUpper(words.Entry(i));
                if (word.size() < kShortestWord || !HasLettersIn(word, game.LetterPool()))
                    continue;
                game.ClearWord();
                bool all = true;
                for (char letter : word)
                    all = all && game.Type(letter);
                QVERIFY2(!all || solved.count(word), word.c_str());
            }
        }
        qInfo("%zu of %zu words traced on %d grids", traced, total, kGrids);
    }

    // Fault guarded: a Shuffle held every letter but the first where it was shown, so a word of
    // one letter went on from another copy of it, one the grid no longer held there.
    void shuffleHoldsTheFirstLetterToo()
    {
        Game game;
        const std::string cells = Grid({"C.C..A"});
        game.Start(cells);
        QVERIFY(game.Type('c'));
        QCOMPARE(Points(game.Path()), (QList<QPoint>{{0, 0}}));
        std::string moved = cells;
        std::swap(moved[CellIndex({2, 0})], moved[CellIndex({4, 0})]);  // the other C moves on
        std::swap(moved[CellIndex({5, 0})], moved[CellIndex({3, 0})]);  // and an A comes beside where it was
        game.Rearrange(moved);
        QVERIFY(!game.Type('a'));
        QCOMPARE(QString::fromStdString(game.Word()), QStringLiteral("C"));
        QCOMPARE(Points(game.Path()), (QList<QPoint>{{0, 0}}));
        QVERIFY(SpellsByPicks(game.Path(), game.Word(), moved));
    }
};

QTEST_GUILESS_MAIN(TestTrace)
#include "test_trace.moc"
