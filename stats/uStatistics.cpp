#include "uStatistics.h"

#include "gamesmodel.h"
#include "ui_uStatistics.h"

#include <QAccessibleWidget>
#include <QBarCategoryAxis>
#include <QHorizontalBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// A figure is a stop of the Tab key, heard with its caption ("Best score: 360"): its own
// text alone would be a bare number. The caption stays a label of its own for the eye.
class FigureAccessible final : public QAccessibleWidget {
public:
    FigureAccessible(QLabel* figure, const QLabel* caption)
        : QAccessibleWidget(figure, QAccessible::StaticText)
        , caption_(caption)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return caption_->text() + u' ' + static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }

private:
    const QLabel* caption_;  // a sibling, as long-lived
};

// A figure's caption is the label beside it named after it ("lblStreak", "lblStreakCaption").
QAccessibleInterface* FigureLabelAccessible(const QString& className, QObject* object)
{
    if (className != u"QLabel" || !object || !object->parent() || !object->parent()->inherits("QGroupBox"))
        return nullptr;
    const auto* caption =
        object->parent()->findChild<QLabel*>(object->objectName() + QStringLiteral("Caption"), Qt::FindDirectChildrenOnly);
    return caption ? new FigureAccessible(static_cast<QLabel*>(object), caption) : nullptr;
}

// Games given whole, kept in memory: a history with nothing to read.
class KeptGames final : public history::Store {
public:
    explicit KeptGames(std::vector<history::GameRecord> games) : games_(std::move(games)) {}
    bool Record(history::GameRecord& game) override
    {
        games_.push_back(game);
        return true;
    }
    std::vector<history::GameRecord> Games() override { return games_; }
    std::optional<history::GameRecord> DayResult(const QDate&, const QString&) override { return std::nullopt; }
    QString TakeReport() override { return {}; }
    QString TakeReportInFull() override { return {}; }
    QString lastProblem() const override { return {}; }
    int Waiting() const override { return 0; }
    bool KeepWaiting(int) override { return true; }

private:
    std::vector<history::GameRecord> games_;
};

// The list fits its figure columns to their contents, so each layout of it asks every row's size
// again, and laying out a text is most of what opening the window costs; the texts repeat (scores,
// "timed"), so each is laid out once for each font it is shown in.
class MeasuredOnce final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString key = option.font.key() + u'\n' + index.data(Qt::DisplayRole).toString();
        auto size = sizes_.constFind(key);
        if (size == sizes_.cend())
            size = sizes_.insert(key, QStyledItemDelegate::sizeHint(option, index));
        return *size;
    }

private:
    mutable QHash<QString, QSize> sizes_;
};

// A chart view makes a chart of its own and only lets go of it when given
// another: it is deleted here, or each window opened would leave one behind.
void SetChart(QChartView* view, QChart* chart)
{
    QChart* own = view->chart();
    view->setChart(chart);
    if (own != chart)
        delete own;
}

// The top of a value axis for values up to @p top: a round number a little above it.
constexpr int kMostCountSteps = 5;

int AxisTop(int top)
{
    if (top <= 0)
        return 10;
    const int width = stats::BucketWidth(top);
    return (top / width + 1) * width;
}

// The smallest of 1, 2, 5, 10, 20, 50 ... that reaches past @p top in at most @p steps steps.
int TickStep(int top, int steps)
{
    for (qint64 scale = 1;; scale *= 10) {
        for (const qint64 step : {1, 2, 5}) {
            if (std::max(top, 0) / (step * scale) + 1 <= steps)
                return int(step * scale);
        }
    }
}

}  // namespace

TfrmStatistics::TfrmStatistics(std::vector<history::GameRecord> games, stats::OpenReview review, QWidget* owner)
    : TfrmStatistics(*new KeptGames(std::move(games)), std::move(review), owner)
{
    kept_.reset(&store_);
}

TfrmStatistics::TfrmStatistics(history::Store& store, stats::OpenReview review, QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfrmStatistics>())
    , store_(store)
    , review_(std::move(review))
{
    static const bool figuresHeard = (QAccessible::installFactory(FigureLabelAccessible), true);
    Q_UNUSED(figuresHeard);
    setObjectName(QStringLiteral("frmStatistics"));
    ui->setupUi(this);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->lvGames, &QTreeView::doubleClicked, this, &TfrmStatistics::lvGamesActivate);
    // Enter opens the chosen game; the list would pass it on to the dialog's default button too.
    ui->lvGames->installEventFilter(this);
    ui->lvGames->viewport()->installEventFilter(this);  // the full text of a cell cut short
    // Tab stops on each chart: a frame in the highlight colour shows which one has the focus.
    for (QWidget* chart : {static_cast<QWidget*>(ui->chtScores), static_cast<QWidget*>(ui->chtHistogram)}) {
        chart->setStyleSheet(QStringLiteral("QGraphicsView { border: 2px solid transparent; }"
                                            "QGraphicsView:focus { border: 2px solid palette(highlight); }"));
        chart->installEventFilter(this);  // Enter on a chart is not the Close button's
    }
    // The figures first, top to bottom, each framed like a chart while it has the focus.
    QWidget* previous = nullptr;
    for (QLabel* value : Figures()) {
        value->setFocusPolicy(Qt::TabFocus);
        value->setStyleSheet(QStringLiteral("QLabel { border: 2px solid transparent; }"
                                            "QLabel:focus { border: 2px solid palette(highlight); }"));
        if (previous)
            setTabOrder(previous, value);
        previous = value;
    }
    setTabOrder(previous, ui->chtScores);
    FormCreate();
}

TfrmStatistics::~TfrmStatistics() = default;

void TfrmStatistics::FormCreate()
{
    const stats::Figures figures = stats::FiguresOf(store_.Sum(stats::kRecentGames), QDate::currentDate());
    gameCount_ = figures.games;
    if (figures.games == 0) {
        ui->lblNoGames->setText(stats::NoGamesText());
        ui->stkPages->setCurrentWidget(ui->pgNoGames);
        ui->stkPages->removeWidget(ui->pgFigures);  // so the window is only as large as its message
        ui->buttons->button(QDialogButtonBox::Close)->setFocus();
        adjustSize();
        return;
    }
    ui->stkPages->setCurrentWidget(ui->pgFigures);
    ShowFigures(figures);
    BuildScoreChart(figures);
    BuildHistogram(figures);
    ApplyTheme();
    ListGames();
    FitColumns();
    ui->lvGames->setFocus();
    FitScreen();
    ArrangeRows();
}

// Every column in sight at any width: the text ones share what the figures leave, cut short with "…".
void TfrmStatistics::FitColumns()
{
    QHeaderView* header = ui->lvGames->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(24);
    for (int column = 0; column < header->count(); ++column) {
        const bool text = column == 0 || column == 3;
        header->setSectionResizeMode(column, text ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    ui->lvGames->setTextElideMode(Qt::ElideRight);
}

// Side by side where the window has room for them; below that, one column that scrolls up and down.
void TfrmStatistics::ArrangeRows()
{
    if (ui->stkPages->currentWidget() != ui->pgFigures)
        return;
    constexpr int kLeastListWidth = 260;
    const int top = ui->grpFigures->minimumSizeHint().width() + std::max(ui->topRow->spacing(), 0)
        + ui->chtScores->minimumWidth();
    const int bottom = ui->chtHistogram->minimumWidth() + std::max(ui->bottomRow->spacing(), 0) + kLeastListWidth;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->scrFigures);
    const QMargins outer = ui->layout->contentsMargins();
    const QMargins page = ui->pageLayout->contentsMargins();
    const int room = width() - outer.left() - outer.right() - page.left() - page.right() - scrollBar;
    const bool beside = room >= std::max(top, bottom);
    const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    ui->topRow->setDirection(direction);
    ui->bottomRow->setDirection(direction);
}

void TfrmStatistics::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ArrangeRows();
}

// A window taller than the screen's room scrolls: the focused list must be in sight as it opens.
void TfrmStatistics::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (QWidget* focused = focusWidget(); focused && ui->wdgFigures->isAncestorOf(focused))
            ui->scrFigures->ensureWidgetVisible(focused);
    });
}

void TfrmStatistics::FitScreen()
{
    // The design's size where the screen has room; a smaller screen gets all it has, and the figures scroll.
    if (const QScreen* where = parentWidget() ? parentWidget()->screen() : screen()) {
        const QSize room = where->availableGeometry().size() * 9 / 10;
        resize(size().boundedTo(room));
    }
}

std::array<QLabel*, 8> TfrmStatistics::Figures() const
{
    return {ui->lblGamesPlayed, ui->lblAverageScore, ui->lblBestScore, ui->lblBestWord,
            ui->lblWordsPerGame, ui->lblShareOfBest, ui->lblTodaysGrid, ui->lblStreak};
}

void TfrmStatistics::ShowFigures(const stats::Figures& figures)
{
    const std::vector<std::pair<QString, QString>> rows = stats::FigureRows(figures);
    const std::array<QLabel*, 8> values = Figures();
    for (std::size_t i = 0; i < rows.size() && i < values.size(); ++i)
        values[i]->setText(rows[i].second);
    ui->lblShareOfBestCaption->setToolTip(
        QStringLiteral("All your scores against all the best scores their grids allowed"));
    ui->lblShareOfBest->setToolTip(ui->lblShareOfBestCaption->toolTip());
    ui->lblStreakCaption->setToolTip(QStringLiteral("Days in a row with a result on the day's grid (Ctrl+D)"));
    ui->lblStreak->setToolTip(ui->lblStreakCaption->toolTip());
}

void TfrmStatistics::BuildScoreChart(const stats::Figures& figures)
{
    const int count = int(figures.recentScores.size());
    auto* scores = new QLineSeries;
    scores->setName(QStringLiteral("Score"));
    for (int i = 0; i < count; ++i)
        scores->append(i + 1, figures.recentScores[std::size_t(i)]);
    scores->setPointsVisible(true);
    auto* average = new QLineSeries;
    average->setName(QStringLiteral("Average of all games"));
    average->append(1, figures.averageScore);
    average->append(std::max(count, 2), figures.averageScore);

    scoreChart_ = new QChart;
    scoreChart_->setTitle(count == 1 ? QStringLiteral("Score of the last game")
                                     : QStringLiteral("Scores of the last %1 games").arg(count));
    scoreChart_->addSeries(scores);
    scoreChart_->addSeries(average);
    auto* games = new QValueAxis;
    games->setRange(1, std::max(count, 2));
    games->setLabelFormat(QStringLiteral("%d"));
    games->setTickType(QValueAxis::TicksDynamic);
    games->setTickAnchor(count <= 10 ? 1 : 0);
    games->setTickInterval(count <= 10 ? 1 : 5);
    games->setTitleText(QStringLiteral("Game, oldest to newest"));
    auto* points = new QValueAxis;
    const int highest = std::max(*std::max_element(figures.recentScores.begin(), figures.recentScores.end()),
                                 int(std::ceil(figures.averageScore)));
    points->setRange(0, AxisTop(highest));
    points->setTickType(QValueAxis::TicksDynamic);
    points->setTickAnchor(0);
    points->setTickInterval(stats::BucketWidth(std::max(highest, 0)));
    points->setLabelFormat(QStringLiteral("%d"));
    points->setTitleText(QStringLiteral("Score"));
    scoreChart_->addAxis(games, Qt::AlignBottom);
    scoreChart_->addAxis(points, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(scores), static_cast<QAbstractSeries*>(average)}) {
        series->attachAxis(games);
        series->attachAxis(points);
    }
    games->setTruncateLabels(false);
    points->setTruncateLabels(false);
    scoreChart_->legend()->setAlignment(Qt::AlignBottom);
    SetChart(ui->chtScores, scoreChart_);
    ui->chtScores->setRenderHint(QPainter::Antialiasing);
    ui->chtScores->setAccessibleName(scoreChart_->title());
    ui->chtScores->setAccessibleDescription(stats::TrendText(figures));
}

void TfrmStatistics::BuildHistogram(const stats::Figures& figures)
{
    auto* games = new QBarSet(QStringLiteral("Games"));
    QStringList labels;
    int most = 0;
    for (const stats::ScoreBucket& bucket : figures.histogram) {
        *games << bucket.games;
        labels << stats::BucketLabel(bucket);
        most = std::max(most, bucket.games);
    }
    // Lying down, so each range's label reads across, however many there are.
    auto* series = new QHorizontalBarSeries;
    series->append(games);
    series->setBarWidth(0.9);

    histogramChart_ = new QChart;
    histogramChart_->setTitle(QStringLiteral("Games by score"));
    histogramChart_->addSeries(series);
    auto* buckets = new QBarCategoryAxis;
    buckets->append(labels);
    buckets->setTitleText(QStringLiteral("Score"));
    auto* count = new QValueAxis;
    count->setLabelFormat(QStringLiteral("%d"));
    count->setTitleText(QStringLiteral("Games"));
    // Ticks a whole number apart (five fixed ticks over 0 to 30 would read "7" for 7.5 games), and
    // few enough that four-digit counts do not run into each other on a narrow chart.
    count->setTickType(QValueAxis::TicksDynamic);
    count->setTickAnchor(0);
    if (most < 10) {
        count->setRange(0, most + 1);
        count->setTickInterval(most < 5 ? 1 : 2);
    } else {
        const int step = TickStep(most, kMostCountSteps);
        count->setRange(0, (most / step + 1) * step);
        count->setTickInterval(step);
    }
    histogramChart_->addAxis(buckets, Qt::AlignLeft);
    histogramChart_->addAxis(count, Qt::AlignBottom);
    series->attachAxis(buckets);
    series->attachAxis(count);
    buckets->setTruncateLabels(false);
    count->setTruncateLabels(false);
    histogramChart_->legend()->hide();
    // Height for every range's label: the chart leaves out those that would touch.
    const int line = std::max(QFontMetrics(buckets->labelsFont()).height(), ui->chtHistogram->fontMetrics().height()) + 8;
    ui->chtHistogram->setMinimumHeight(std::max(ui->chtHistogram->minimumHeight(), 120 + int(labels.size()) * line));
    SetChart(ui->chtHistogram, histogramChart_);
    ui->chtHistogram->setRenderHint(QPainter::Antialiasing);
    ui->chtHistogram->setAccessibleName(histogramChart_->title());
    ui->chtHistogram->setAccessibleDescription(stats::HistogramText(figures));
}

void TfrmStatistics::ListGames()
{
    gamesModel_ = new stats::GamesModel(store_, gameCount_, this);
    gamesModel_->fetchMore({});
    ui->lvGames->setModel(gamesModel_);
    ui->lvGames->setItemDelegate(new MeasuredOnce(ui->lvGames));
    if (gamesModel_->rowCount() > 0)
        ui->lvGames->setCurrentIndex(gamesModel_->index(0, 0));
}

void TfrmStatistics::ApplyTheme()
{
    dark_ = palette().color(QPalette::Window).lightness() < 128;
    for (QChart* chart : {scoreChart_, histogramChart_}) {
        if (!chart)
            continue;
        chart->setTheme(dark_ ? QChart::ChartThemeDark : QChart::ChartThemeLight);
        chart->setBackgroundBrush(palette().color(QPalette::Window));
        chart->setBackgroundRoundness(0);
    }
    ui->chtScores->setBackgroundBrush(palette().color(QPalette::Window));
    ui->chtHistogram->setBackgroundBrush(palette().color(QPalette::Window));
    // The theme gives every series its own colour; the average is told apart by its dashes too.
    if (scoreChart_ && scoreChart_->series().size() == 2) {
        auto* average = static_cast<QLineSeries*>(scoreChart_->series().at(1));
        QPen pen = average->pen();
        pen.setStyle(Qt::DashLine);
        average->setPen(pen);
    }
}

void TfrmStatistics::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ApplyTheme();
}

bool TfrmStatistics::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->lvGames->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = ui->lvGames->indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = ui->lvGames->visualRect(index);
        // Only a cell whose text does not fit; the margins round a cell's text are the style's.
        const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ui->lvGames) + 1);
        if (index.isValid() && ui->lvGames->fontMetrics().horizontalAdvance(text) > cell.width() - margin)
            QToolTip::showText(help->globalPos(), text, ui->lvGames->viewport(), cell);
        else
            QToolTip::hideText();
        return true;
    }
    if ((watched == ui->chtScores || watched == ui->chtHistogram) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
    }
    if (watched == ui->lvGames && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            lvGamesActivate(ui->lvGames->currentIndex());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmStatistics::lvGamesActivate(const QModelIndex& index)
{
    const history::GameRow* row = gamesModel_ && index.isValid() ? gamesModel_->Row(index.row()) : nullptr;
    if (!row || !review_)
        return;
    // Its words and layouts are read now, and let go when the review closes.
    if (const std::optional<history::GameRecord> game = store_.Game(row->id))
        review_(*game);
}
