/*
 * Checks the exact sentence PathInWords makes from a string of letters and a walk of cells. Each
 * data row holds letters, cells and the expected text; Qt Test runs told once per row, and told
 * turns the points into Cells and compares the whole string. The first cell is given by column and
 * row, later neighbours by their direction from the cell before.
 */
#include "pathwords.h"

#include <QPoint>
#include <QTest>

using namespace tarnwick;

class TestPathWords : public QObject {
    Q_OBJECT

private slots:
    void told_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QList<QPoint>>("cells");  // (column, row), from 0
        QTest::addColumn<QString>("words");

        // Each direction one step from (5, 5), column 6, row 6 to the player.
        const struct {
            const char* name;
            QPoint to;
        } steps[] = {{"up", {5, 4}},      {"down", {5, 6}},      {"left", {4, 5}},       {"right", {6, 5}},
                     {"up left", {4, 4}}, {"up right", {6, 4}}, {"down left", {4, 6}}, {"down right", {6, 6}}};
        for (const auto& step : steps) {
            // The row's name is also the expected wording of the direction. Rows grow downwards,
            // so (5, 5) to (6, 4) must read "up right".
            QTest::addRow("%s", step.name) << "AB" << QList<QPoint>{{5, 5}, step.to}
                                           << QStringLiteral("A column 6, row 6, then B %1").arg(step.name);
        }
        QTest::newRow("a word of three steps")
            << "TOP" << QList<QPoint>{{4, 2}, {4, 3}, {5, 4}} << "T column 5, row 3, then O down, then P down right";
        QTest::newRow("one letter") << "Q" << QList<QPoint>{{0, 0}} << "Q column 1, row 1";
        // Indexes count from 0 and the words from 1, so (10, 9) is column 11, row 10.
        QTest::newRow("the far corner")
            << "ZX" << QList<QPoint>{{10, 9}, {10, 10}} << "Z column 11, row 10, then X down";
        QTest::newRow("back onto the first cell")
            << "EYE" << QList<QPoint>{{1, 1}, {2, 1}, {1, 1}} << "E column 2, row 2, then Y right, then E left, "
                                                                "back to letter 1";
        // Letters 3 and 5 both stand on (3, 3), and both must name letter 1, not the latest visit.
        QTest::newRow("back onto a later cell, told by its first visit")
            << "ABABA" << QList<QPoint>{{3, 3}, {4, 4}, {3, 3}, {4, 4}, {3, 3}}
            << "A column 4, row 4, then B down right, then A up left, back to letter 1, "
               "then B down right, back to letter 2, then A up left, back to letter 1";
        QTest::newRow("a cell visited again after other cells")
            << "STOPS" << QList<QPoint>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}
            << "S column 1, row 1, then T right, then O down, then P left, then S up, back to letter 1";
        // Not by the picking rule, but told rather than misdescribed as a step.
        QTest::newRow("a jump gives the column and row again")
            << "CAT" << QList<QPoint>{{0, 0}, {1, 0}, {7, 8}} << "C column 1, row 1, then A right, then T column 8, row 9";
        // A step of zero has no direction, so the place is given again, and the note on the return
        // still follows.
        QTest::newRow("the same cell twice running")
            << "AA" << QList<QPoint>{{2, 2}, {2, 2}} << "A column 3, row 3, then A column 3, row 3, back to letter 1";
        QTest::newRow("small letters told as capitals")
            << "cat" << QList<QPoint>{{0, 0}, {1, 1}, {2, 0}} << "C column 1, row 1, then A down right, then T up right";
        QTest::newRow("no letters") << "" << QList<QPoint>{} << "";
        QTest::newRow("more cells than letters: the letters told")
            << "AB" << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}} << "A column 1, row 1, then B down";
        QTest::newRow("more letters than cells: the cells told")
            << "ABC" << QList<QPoint>{{0, 0}} << "A column 1, row 1";
    }

    void told()
    {
        QFETCH(QString, letters);
        QFETCH(QList<QPoint>, cells);
        QFETCH(QString, words);
        std::vector<Cell> walk;
        // Column goes first, then row; swapped, the step "up" would be told as "left".
        for (QPoint p : cells)
            walk.push_back({p.x(), p.y()});
        QCOMPARE(QString::fromStdString(PathInWords(letters.toStdString(), walk)), words);
    }
};

QTEST_GUILESS_MAIN(TestPathWords)
#include "test_pathwords.moc"
