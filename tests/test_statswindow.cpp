#include "statistics.h"
#include "uStatistics.h"

#include <QAccessible>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeView>
#include <QValueAxis>

#include <cmath>

using history::GameRecord;

namespace {

std::vector<GameRecord> ThreeGames()
{
    std::vector<GameRecord> games;
    const QDateTime first(QDate(2026, 11, 1), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < 3; ++i) {
        GameRecord game;
        game.id = 10 + i;
        game.ended = first.addDays(i);
        game.started = game.ended.addSecs(-300);
        game.score = 100 * (i + 1);
        game.words = {{QStringLiteral("HOUSE"), 100}};
        game.longestWord = QStringLiteral("HOUSE");
        game.bestScore = 1000;
        game.timed = i != 1;
        games.push_back(game);
    }
    return games;
}

// @p count games like the first of ThreeGames, a minute apart, each scoring @p score.
std::vector<GameRecord> SameGames(int count, int score)
{
    std::vector<GameRecord> games(std::size_t(count), ThreeGames().front());
    for (int i = 0; i < count; ++i) {
        GameRecord& game = games[std::size_t(i)];
        game.id = i + 1;
        game.ended = game.ended.addSecs(60 * i);
        game.score = score;
    }
    return games;
}

template <class T>
T* Child(const QWidget& window, const char* name)
{
    return window.findChild<T*>(QLatin1String(name));
}

}  // namespace

// The Statistics window itself, built as the module builds it.
class TestStatsWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void saysSoWhenThereAreNoGames()
    {
        TfrmStatistics window({}, {}, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Statistics"));
        auto* message = Child<QLabel>(window, "lblNoGames");
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("No games yet: finish a game and it will be counted here."));
        QVERIFY(!Child<QChartView>(window, "chtScores")->isVisible());
        QVERIFY(!Child<QTreeView>(window, "lvGames")->isVisible());
        // Escape closes it, as any dialog.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    void showsTheFigures()
    {
        TfrmStatistics window(ThreeGames(), {}, nullptr);
        window.show();
        QVERIFY(Child<QStackedWidget>(window, "stkPages")->currentWidget() == Child<QWidget>(window, "pgFigures"));
        QCOMPARE(Child<QLabel>(window, "lblGamesPlayed")->text(), QStringLiteral("3 (2 timed, 1 untimed)"));
        QCOMPARE(Child<QLabel>(window, "lblAverageScore")->text(), QStringLiteral("200"));
        QCOMPARE(Child<QLabel>(window, "lblBestWord")->text(), QStringLiteral("HOUSE, 100 points"));
        QCOMPARE(Child<QLabel>(window, "lblShareOfBest")->text(), QStringLiteral("20.0%"));
        auto* list = Child<QTreeView>(window, "lvGames");
        const QAbstractItemModel* rows = list->model();
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("300"));  // newest first
        QCOMPARE(rows->index(1, 4).data().toString(), QStringLiteral("untimed"));
        QCOMPARE(rows->index(2, 3).data().toString(), QStringLiteral("HOUSE"));
        QCOMPARE(rows->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Clock"));
    }

    // Charts say nothing to assistive technology: each one's figures are its description.
    void chartsOfferTheirFiguresAsText()
    {
        const std::vector<GameRecord> games = ThreeGames();
        const stats::Figures figures = stats::Compute(games);
        TfrmStatistics window(games, {}, nullptr);
        window.show();
        const struct {
            const char* name;
            QString title;
            QString text;
        } charts[] = {{"chtScores", QStringLiteral("Scores of the last 3 games"), stats::TrendText(figures)},
                      {"chtHistogram", QStringLiteral("Games by score"), stats::HistogramText(figures)}};
        for (const auto& chart : charts) {
            auto* view = Child<QChartView>(window, chart.name);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), chart.title);
            QCOMPARE(accessible->text(QAccessible::Description), chart.text);
            QCOMPARE(view->chart()->title(), chart.title);
            QVERIFY(view->focusPolicy() & Qt::TabFocus);
        }
        QVERIFY(stats::TrendText(figures).contains(QStringLiteral("100, 200, 300")));
    }

    // From the list by keyboard: Enter opens the chosen game and leaves the window open.
    void enterOpensThePastGame()
    {
        std::vector<qint64> opened;
        TfrmStatistics window(ThreeGames(), [&opened](const GameRecord& game) { opened.push_back(game.id); },
                              nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* list = Child<QTreeView>(window, "lvGames");
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(opened, (std::vector<qint64>{12, 11}));
        QVERIFY(window.isVisible());

        // QTest's double-click comes without the press a real one starts with.
        const QPoint oldest = list->visualRect(list->model()->index(2, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, oldest);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, oldest);
        QCOMPARE(opened, (std::vector<qint64>{12, 11, 10}));
    }

    // Alt+P reaches the list; Tab goes top to bottom: figures, charts, list, Close.
    // Fault guarded: the figures were out of the Tab chain, so a reader never reached them.
    void keyboardOrder()
    {
        TfrmStatistics window(ThreeGames(), {}, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QList<QWidget*> chain;
        for (const char* figure : {"lblGamesPlayed", "lblAverageScore", "lblBestScore", "lblBestWord", "lblWordsPerGame",
                                   "lblShareOfBest", "lblTodaysGrid", "lblStreak"}) {
            if (Child<QLabel>(window, figure)->isVisibleTo(&window))
                chain << Child<QLabel>(window, figure);
        }
        QVERIFY(chain.size() >= 6);
        auto* list = Child<QTreeView>(window, "lvGames");
        chain << Child<QChartView>(window, "chtScores") << Child<QChartView>(window, "chtHistogram") << list
              << Child<QDialogButtonBox>(window, "buttons")->button(QDialogButtonBox::Close) << chain.front();
        chain.front()->setFocus();
        QCOMPARE(QApplication::focusWidget(), chain.front());
        for (QWidget* next : chain.mid(1)) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), list);
    }

    void figuresAndRowsAreHeardWithTheirNames_data()
    {
        QTest::addColumn<QString>("control");  // a figure's label, or "row,column" of the list
        QTest::addColumn<QString>("heard");
        QTest::newRow("games played") << "lblGamesPlayed" << "Games played: 3 (2 timed, 1 untimed)";
        QTest::newRow("best word") << "lblBestWord" << "Best word: HOUSE, 100 points";
        QTest::newRow("a score") << "0,1" << "Score: 300";
        QTest::newRow("the clock") << "1,4" << "Clock: untimed";
        QTest::newRow("not on the day's grid") << "0,5" << "Day's grid: none";
    }

    // Fault guarded: a figure was out of reach, and a row was read as bare values ("300, 1, HOUSE").
    void figuresAndRowsAreHeardWithTheirNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, heard);
        TfrmStatistics window(ThreeGames(), {}, nullptr);
        window.show();
        if (control.startsWith(u"lbl")) {
            QLabel* figure = Child<QLabel>(window, qPrintable(control));
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(figure);
            QCOMPARE(accessible->text(QAccessible::Name), heard);
            QVERIFY(figure->focusPolicy() & Qt::TabFocus);
            return;
        }
        auto* list = Child<QTreeView>(window, "lvGames");
        const QStringList at = control.split(u',');
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(at[0].toInt(), at[1].toInt());
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), heard);
        // The eye still reads the value alone.
        QVERIFY(!list->model()->index(at[0].toInt(), at[1].toInt()).data().toString().contains(u':'));
    }

    // Fault guarded: on a screen too small for the window, it opened scrolled to the top with
    // the focused list out of sight.
    void theFocusedListIsInSightAsItOpens()
    {
        TfrmStatistics window(ThreeGames(), {}, nullptr);
        window.resize(576, 460);  // what a 1280 x 1024 screen at twice the scale leaves it
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* list = Child<QTreeView>(window, "lvGames");
        QCOMPARE(QApplication::focusWidget(), list);
        QWidget* viewport = Child<QScrollArea>(window, "scrFigures")->viewport();
        QVERIFY(viewport->height() < Child<QWidget>(window, "wdgFigures")->height());  // it does scroll
        const auto inSight = [&] {
            const QRect shown(list->mapTo(viewport, QPoint(0, 0)), QSize(list->width(), 40));
            return viewport->rect().contains(shown);
        };
        QTRY_VERIFY(inSight());
    }

    // Fault guarded: Enter on a chart went on to the Close button and closed the window.
    void enterOnAChartKeepsTheWindow()
    {
        TfrmStatistics window(ThreeGames(), {}, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (const char* name : {"chtScores", "chtHistogram"}) {
            auto* chart = Child<QChartView>(window, name);
            chart->setFocus();
            QTest::keyClick(chart, Qt::Key_Return);
            QTest::keyClick(chart, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY2(window.isVisible(), name);
        }
    }

    // Axes labelled "%d" must tick on whole numbers, or 7.5 games reads as 7; long labels need room.
    void axesTickOnWholeNumbers_data()
    {
        QTest::addColumn<int>("games");
        QTest::addColumn<int>("score");
        for (const int games : {1, 4, 9, 12, 25, 30, 41, 130, 1300})
            QTest::addRow("%d games of 90", games) << games << 90;
        QTest::newRow("25 games of 12345") << 25 << 12345;
    }
    void axesTickOnWholeNumbers()
    {
        QFETCH(int, games);
        QFETCH(int, score);
        TfrmStatistics statistics(SameGames(games, score), {}, nullptr);
        for (const char* name : {"chtScores", "chtHistogram"}) {
            for (QAbstractAxis* axis : Child<QChartView>(statistics, name)->chart()->axes()) {
                auto* values = qobject_cast<QValueAxis*>(axis);
                if (!values)
                    continue;
                const auto whole = [](double x) { return std::abs(x - std::round(x)) < 1e-9; };
                const QString where = QStringLiteral("%1, axis %2: %3 to %4").arg(QLatin1String(name), values->titleText())
                                          .arg(values->min()).arg(values->max());
                if (values->tickType() == QValueAxis::TicksDynamic) {
                    QVERIFY2(whole(values->tickInterval()) && whole(values->tickAnchor()), qPrintable(where));
                    // Few enough labels to stand apart on the chart's narrowest width.
                    QVERIFY2((values->max() - values->min()) / values->tickInterval() <= 10.0 + 1e-9, qPrintable(where));
                    if (values->orientation() == Qt::Horizontal && values->max() >= 1000)
                        QVERIFY2(values->max() / values->tickInterval() <= 5.0 + 1e-9, qPrintable(where));
                } else {
                    const double step = (values->max() - values->min()) / (values->tickCount() - 1);
                    QVERIFY2(whole(values->min()) && whole(step), qPrintable(where));
                }
            }
        }
    }

    // Tab stops on each chart, so a keyboard player must see which one has the focus.
    void chartShowsItHasTheFocus()
    {
        TfrmStatistics window(ThreeGames(), {}, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* list = Child<QTreeView>(window, "lvGames");
        for (const char* name : {"chtScores", "chtHistogram"}) {
            auto* chart = Child<QChartView>(window, name);
            list->setFocus();
            QCOMPARE(QApplication::focusWidget(), list);
            const QImage without = chart->grab().toImage();
            chart->setFocus();
            QCOMPARE(QApplication::focusWidget(), chart);
            const QImage with = chart->grab().toImage();
            QVERIFY2(with != without, name);
        }
    }

    void chartsFollowThePalette_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << QColor(239, 239, 239) << false;
        QTest::newRow("dark") << QColor(45, 45, 48) << true;
    }

    void chartsFollowThePalette()
    {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        TfrmStatistics statistics(ThreeGames(), {}, nullptr);
        QPalette palette = statistics.palette();
        palette.setColor(QPalette::Window, window);
        statistics.setPalette(palette);
        statistics.show();
        QCOMPARE(statistics.darkCharts(), dark);
        for (const char* name : {"chtScores", "chtHistogram"}) {
            QChart* chart = Child<QChartView>(statistics, name)->chart();
            QCOMPARE(chart->theme(), dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
            QCOMPARE(chart->backgroundBrush().color(), window);
        }
    }

    // The figure columns fit their texts after what changes them: rows read as the list settles
    // (the widest score comes in the last of them), then a larger font.
    void columnsFitTheirTexts_data()
    {
        QTest::addColumn<bool>("largerFont");
        QTest::newRow("as opened") << false;
        QTest::newRow("a larger font") << true;
    }
    void columnsFitTheirTexts()
    {
        QFETCH(bool, largerFont);
        constexpr int kGames = 450;  // more than one reading of the list
        std::vector<GameRecord> games = SameGames(kGames, 7);
        games.front().score = 1234567;  // the oldest: listed last
        TfrmStatistics window(games, {}, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* list = Child<QTreeView>(window, "lvGames");
        // A layout of the list may read more rows, which lays it out again.
        const auto settle = [list] {
            for (int rows = -1; rows != list->model()->rowCount();) {
                rows = list->model()->rowCount();
                list->doItemsLayout();
                QCoreApplication::processEvents();
            }
        };
        settle();
        QCOMPARE(list->model()->rowCount(), kGames);
        if (largerFont) {
            QFont font = list->font();
            font.setPointSizeF(font.pointSizeF() * 2);
            list->setFont(font);
            settle();
        }
        // Each figure column as wide as its widest cell, every cell measured afresh, or its title.
        QHeaderView* header = list->header();
        const std::vector<int> columns{1, 2, 4, 5};
        std::vector<int> shown;
        for (const int column : columns)
            shown.push_back(header->sectionSize(column));
        QAbstractItemDelegate* own = list->itemDelegate();
        QStyledItemDelegate plain;
        list->setItemDelegate(&plain);
        std::vector<int> fits;
        for (const int column : columns)
            fits.push_back(std::max(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column),
                                    header->sectionSizeHint(column)));
        list->setItemDelegate(own);
        QCOMPARE(shown, fits);
    }

    // The past games say which were the day's result, which practice on a day's grid, and nothing for the rest.
    void pastGamesTellTheDaysGrid_data()
    {
        QTest::addColumn<int>("daily");
        QTest::addColumn<QString>("shown");
        QTest::newRow("generated grid") << int(GameRecord::Daily::No) << QString();
        QTest::newRow("day's result") << int(GameRecord::Daily::Result) << QStringLiteral("result");
        QTest::newRow("practice") << int(GameRecord::Daily::Practice) << QStringLiteral("practice");
    }
    void pastGamesTellTheDaysGrid()
    {
        QFETCH(int, daily);
        QFETCH(QString, shown);
        std::vector<GameRecord> games = ThreeGames();
        games[2].daily = GameRecord::Daily(daily);
        if (games[2].daily != GameRecord::Daily::No)
            games[2].day = games[2].ended.date();
        TfrmStatistics window(games, {}, nullptr);
        window.show();
        const QAbstractItemModel* model = Child<QTreeView>(window, "lvGames")->model();
        QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Day's grid"));
        QCOMPARE(model->index(0, 5).data().toString(), shown);  // newest first
        QCOMPARE(model->index(1, 5).data().toString(), QString());
    }
};

QTEST_MAIN(TestStatsWindow)
#include "test_statswindow.moc"
