#include "gridtext.h"
#include "statistics.h"
#include "testsupport.h"
#include "uGridWords.h"
#include "uStatistics.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

using history::GameRecord;

namespace {

// Games whose scores fill many ranges of the histogram, with a long word in the list.
std::vector<GameRecord> ManyGames()
{
    std::vector<GameRecord> games;
    const QDateTime first(QDate(2026, 11, 1), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < 40; ++i) {
        GameRecord game;
        game.id = i + 1;
        game.ended = first.addDays(i);
        game.started = game.ended.addSecs(-300);
        game.score = 250 * i;  // ten ranges of 1000
        game.words = {{QStringLiteral("INCOMPREHENSIBILITIES"), 840}};
        game.longestWord = QStringLiteral("INCOMPREHENSIBILITIES");
        game.bestScore = 60000;
        game.timed = i % 3 != 0;
        games.push_back(game);
    }
    return games;
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

}  // namespace

// The windows on the smallest screen the game is made for: 640 x 512 logical pixels,
// a 1280 x 1024 screen at twice the scale (set up by CMake).
class TestSmallScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SetUpWindowTests();
        QCOMPARE(Available().size(), QSize(640, 512));
    }

    // Fault guarded: at twice the scale Statistics scrolled both ways and showed 2 of the list's 5 columns.
    void statisticsWhole()
    {
        TfrmStatistics window(ManyGames(), {}, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(0);  // the fit once shown
        QVERIFY2(Available().contains(window.frameGeometry()), "the window opens whole on the screen");

        auto* scroll = window.findChild<QScrollArea*>("scrFigures");
        QVERIFY(scroll);
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY2(scroll->widget()->width() <= scroll->viewport()->width(), "nothing lies beyond the right edge");

        auto* list = window.findChild<QTreeView*>("lvGames");
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QHeaderView* header = list->header();
        for (int column = 0; column < header->count(); ++column) {
            const int left = header->sectionViewportPosition(column);
            QVERIFY2(header->sectionSize(column) >= 20 && left >= 0
                         && left + header->sectionSize(column) <= list->viewport()->width(),
                     qPrintable(QStringLiteral("column %1 at %2, %3 wide, in a list %4 wide")
                                    .arg(column).arg(left).arg(header->sectionSize(column))
                                    .arg(list->viewport()->width())));
        }

        // Fault guarded: the histogram showed only every other range's label.
        auto* histogram = window.findChild<QChartView*>("chtHistogram");
        QStringList labels;
        for (QAbstractAxis* axis : histogram->chart()->axes()) {
            if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
                labels = categories->categories();
        }
        QCOMPARE(labels.size(), 10);
        QStringList shown;
        for (QGraphicsItem* item : histogram->scene()->items()) {
            if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item); text && text->isVisible())
                shown << text->toPlainText();
        }
        for (const QString& label : labels)
            QVERIFY2(shown.contains(label), qPrintable(QStringLiteral("label %1 not shown").arg(label)));
    }

    // The review at 640 x 512: the picture beside the lists; narrower, one above the other.
    // Either way it scrolls up and down only.
    void reviewWhole_data()
    {
        QTest::addColumn<int>("width");  // 0: as it opens
        QTest::addColumn<bool>("beside");
        QTest::newRow("as it opens on the screen") << 0 << true;
        QTest::newRow("narrowed to 480") << 480 << false;
    }

    void reviewWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        WindowFixture f;
        f.click("btnGenerate");
        f.click("btnShuffle");
        f.stopAndRecord(QStringLiteral("Ann"));
        QRect frame;
        bool sideBySide = !beside;
        bool oneColumn = beside;
        bool sideways = true;
        WhenModal([&](QWidget* dialog) {
            QTest::qWait(0);
            if (width > 0) {
                dialog->resize(width, dialog->height());
                QTest::qWait(0);  // the layout follows on the next turn of the event loop
            }
            frame = dialog->frameGeometry();
            auto* picture = dialog->findChild<QWidget*>("imgGrid");
            auto* words = dialog->findChild<QWidget*>("lvWords");
            const QRect p(picture->mapTo(dialog, QPoint(0, 0)), picture->size());
            const QRect w(words->mapTo(dialog, QPoint(0, 0)), words->size());
            sideBySide = picture->isVisible() && w.left() > p.right();
            oneColumn = picture->isVisible() && w.top() > p.bottom();
            auto* scroll = dialog->findChild<QScrollArea*>("scrContent");
            sideways = scroll->horizontalScrollBar()->isVisible() || scroll->widget()->width() > scroll->viewport()->width();
            qobject_cast<QDialog*>(dialog)->reject();
        });
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_F3);
        QVERIFY(frame.isValid());
        QVERIFY2(Available().contains(frame), "the review opens whole on the screen");
        QCOMPARE(sideBySide, beside);
        QCOMPARE(oneColumn, !beside);
        QVERIFY(!sideways);
    }
};

QTEST_MAIN(TestSmallScreen)
#include "test_smallscreen.moc"
