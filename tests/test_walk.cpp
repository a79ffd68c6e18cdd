#include "solver.h"
#include "testsupport.h"
#include "trace.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// The longest word the grid shown holds.
QString LongestWordOnGrid(const WindowFixture& f)
{
    std::string longest;
    for (const tarnwick::GridWord& w : WordsOnGrid(f)) {
        if (w.word.size() > longest.size())
            longest = w.word;
    }
    return QString::fromStdString(longest);
}

QList<QPoint> Points(const std::vector<tarnwick::Cell>& path)
{
    QList<QPoint> points;
    for (tarnwick::Cell c : path)
        points << QPoint(c.column, c.row);
    return points;
}

QImage Painted(TLetterGrid* grid)
{
    return grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int PixelsOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += line[x] == colour ? 1 : 0;
    }
    return n;
}

// The walk's own colour, inside its dark edges; no letter and no cell has it.
const QRgb kWalkCore = qRgb(255, 150, 0);

void TypeIntoWordBox(const WindowFixture& f, const QString& letters)
{
    auto* box = f.child<QLineEdit>("txtWord");
    box->setFocus();
    QTest::keyClicks(box, letters);
}

}  // namespace

// While a word is built, the grid draws the walk that spells it so far.
class TestWalk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SetUpWindowTests();
        QVERIFY(FullWordList().Count() > 0);
    }

    // Each typed letter, Backspace and a refused letter: the walk drawn is the one the trace shows.
    void typingDrawsTheTracedWalk()
    {
        WindowFixture f;
        f.click("btnGenerate");
        const QString word = LongestWordOnGrid(f);
        QVERIFY2(word.size() >= 4, qPrintable(word));
        TLetterGrid* grid = f.grid();
        QVERIFY(grid->walk().isEmpty());

        tarnwick::Trace expected;
        const std::string cells = ShownCells(f);
        auto* box = f.child<QLineEdit>("txtWord");
        const auto check = [&](const char* after) {
            const QList<QPoint> walk = grid->walk();
            QVERIFY2(walk == Points(expected.Path()), after);
            QString spelled;
            for (QPoint cell : walk)
                spelled += f.letter(cell);
            QCOMPARE(spelled, box->text());
            QCOMPARE(grid->lastPick(), walk.isEmpty() ? QPoint(-1, -1) : walk.back());
        };
        for (QChar letter : word) {
            QVERIFY(expected.Type(cells, char(letter.unicode())));
            TypeIntoWordBox(f, letter);
            check("a letter typed");
        }
        expected.Backspace();
        QTest::keyClick(box, Qt::Key_Backspace);
        check("Backspace");
        // A letter no walk can take changes nothing.
        QChar refused;
        for (char c = 'A'; c <= 'Z' && refused.isNull(); ++c) {
            tarnwick::Trace probe = expected;
            if (!probe.Type(cells, c))
                refused = QLatin1Char(c);
        }
        QVERIFY(!refused.isNull());
        TypeIntoWordBox(f, refused);
        check("a refused letter");
        // The letters move, the walk stays where it was drawn.
        const QList<QPoint> before = grid->walk();
        f.click("btnShuffle");
        QCOMPARE(grid->walk(), before);
    }

    void pickingDrawsThePicks()
    {
        WindowFixture f;
        f.click("btnGenerate");
        const QList<QPoint> path = f.findWordPath();
        QVERIFY(!path.isEmpty());
        QList<QPoint> picked;
        for (QPoint cell : path) {
            f.clickCell(cell);
            picked << cell;
            QCOMPARE(f.grid()->walk(), picked);
        }
        // A click too far from the last pick takes nothing.
        const QPoint last = path.back();
        f.clickCell({last.x() > 5 ? 0 : 10, last.y() > 5 ? 0 : 10});
        QCOMPARE(f.grid()->walk(), picked);
    }

    void walkEndsWithTheWord_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Backspace to nothing") << "backspaces";
        QTest::newRow("Enter in the word box") << "enter";
        QTest::newRow("Enter on the grid") << "grid enter";
        QTest::newRow("Submit") << "submit";
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("Generate") << "generate";
        QTest::newRow("Today's Grid") << "today";
    }

    void walkEndsWithTheWord()
    {
        QFETCH(QString, ending);
        WindowFixture f;
        f.click("btnGenerate");
        TLetterGrid* grid = f.grid();
        const QString word = LongestWordOnGrid(f).left(3);
        TypeIntoWordBox(f, word);
        QCOMPARE(grid->walk().size(), 3);
        QVERIFY(PixelsOf(Painted(grid), kWalkCore) > 0);

        auto* box = f.child<QLineEdit>("txtWord");
        if (ending == u"escape") {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (ending == u"backspaces") {
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(box, Qt::Key_Backspace);
        } else if (ending == u"enter") {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (ending == u"grid enter") {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        } else if (ending == u"submit") {
            f.click("Button1");
        } else if (ending == u"double-click") {
            QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(grid->walk().back().x(),
                                                                          grid->walk().back().y()).center());
        } else if (ending == u"generate") {
            f.click("btnGenerate");
        } else {
            WhenModal([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
            f.child<QAction>("actTodaysGrid")->trigger();  // asks first: a game runs
        }
        QVERIFY(grid->walk().isEmpty());
        QCOMPARE(grid->lastPick(), QPoint(-1, -1));
        QCOMPARE(PixelsOf(Painted(grid), kWalkCore), 0);
    }

    // Fault guarded: the walk's outline was drawn over the dotted frame of the current cell, the
    // walk's last, and hid it from a keyboard player.
    void focusFrameShowsOverTheWalk()
    {
        WindowFixture f;
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.click("btnGenerate");
        TLetterGrid* grid = f.grid();
        grid->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(grid, LongestWordOnGrid(f).left(3));
        QCOMPARE(grid->walk().size(), 3);
        const QPoint last = grid->walk().back();
        QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), last);
        QVERIFY(grid->hasFocus());
        const QImage focused = Painted(grid);
        f.child<QLineEdit>("txtWord")->setFocus(Qt::TabFocusReason);
        const QImage unfocused = Painted(grid);

        const QRect r = grid->cellRect(last.x(), last.y());
        int black = 0;
        int white = 0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                const bool ring = r.contains(x, y) && !r.adjusted(1, 1, -1, -1).contains(x, y);
                if (!ring) {
                    if (focused.pixel(x, y) != unfocused.pixel(x, y))
                        QFAIL(qPrintable(QStringLiteral("pixel %1,%2 changed off the frame").arg(x).arg(y)));
                    continue;
                }
                black += focused.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
                white += focused.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
            }
        }
        // Every pixel of the ring's 96, black and white in turn.
        QCOMPARE(black + white, 96);
        QVERIFY2(black >= 44 && black <= 52, qPrintable(QString::number(black)));
    }

    // Drawn as the review draws a path: the same pixels, every letter as it was, the red block kept.
    void walkLooksLikeTheReviewsPath()
    {
        WindowFixture f;
        f.click("btnGenerate");
        TLetterGrid* grid = f.grid();
        TypeIntoWordBox(f, LongestWordOnGrid(f));
        const QList<QPoint> walk = grid->walk();
        QVERIFY(walk.size() >= 4);
        const QImage withWalk = Painted(grid);
        QVERIFY(PixelsOf(withWalk, kWalkCore) > 0);

        grid->setWalk({});
        const QImage plain = Painted(grid);  // the red block round the last pick, no walk
        const QRgb red = qRgb(255, 0, 0);
        QVERIFY(PixelsOf(plain, red) > 0);
        QCOMPARE(PixelsOf(withWalk, red), PixelsOf(plain, red));
        const LetterInk ink = LetterInkChanged(grid, plain, withWalk);
        QVERIFY(ink.pixels > 1000);
        QCOMPARE(ink.changed, 0);

        grid->setPath(walk);
        QCOMPARE(Painted(grid), withWalk);

        // The review's path in place of the walk while it is shown, the walk again after.
        grid->setWalk(walk);
        const QList<QPoint> other{{0, 0}, {1, 0}, {2, 0}};
        grid->setPath(other);
        const QImage review = Painted(grid);
        grid->setWalk({});
        QCOMPARE(Painted(grid), review);
        grid->setWalk(walk);
        grid->setPath({});
        QCOMPARE(Painted(grid), withWalk);
    }
};

QTEST_MAIN(TestWalk)
#include "test_walk.moc"
