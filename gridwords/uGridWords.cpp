#include "uGridWords.h"

#include "designfonts.h"
#include "pathwords.h"
#include "ui_uGridWords.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include <map>
#include <utility>

namespace {

// The path below the grid repeats the current word's description, which a reader hears with
// its row: read among the window's labels as it opened as well, the first path was heard twice.
class PathLabelAccessible final : public QAccessibleWidget {
public:
    explicit PathLabelAccessible(QWidget* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* PathLabelFactory(const QString& className, QObject* object)
{
    if (className == u"QLabel" && object && object->objectName() == u"lblPath"
        && static_cast<QWidget*>(object)->window()->inherits("TfrmGridWords"))
        return new PathLabelAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// The least width the lists take beside the picture.
constexpr int kWordsColumnWidth = 260;

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString Capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

}  // namespace

QString TfrmGridWords::Ordinal(int n)
{
    const int lastTwo = n % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

TfrmGridWords::Review TfrmGridWords::Reviewed(const tarnwick::Solver& solver, const tarnwick::PlayedGame& played,
                                              const QString& pastGame)
{
    Review review;
    review.words = solver.SolvePlayed(played);
    std::vector<std::string> layouts;
    for (const std::string& layout : played.layouts) {
        if (layout.size() == std::size_t(tarnwick::kCellCount))
            layouts.push_back(layout);
    }
    int shown = -1;
    if (played.shown.size() == std::size_t(tarnwick::kCellCount)) {
        const auto at = std::find(layouts.rbegin(), layouts.rend(), played.shown);
        if (at == layouts.rend()) {
            layouts.push_back(played.shown);  // laid out after the end
            shown = int(layouts.size()) - 1;
        } else {
            shown = int(layouts.rend() - at) - 1;
        }
    }
    review.shown = shown;
    review.onScreen = pastGame.isEmpty();
    for (int i = 0; i < int(layouts.size()); ++i) {
        review.layouts << Latin1(layouts[std::size_t(i)]);
        const QString before = QStringLiteral("before the %1 Shuffle").arg(Ordinal(i + 1));
        if (i == shown)
            review.labels << (pastGame.isEmpty() ? QStringLiteral("the grid now") : pastGame);
        else
            review.labels << (pastGame.isEmpty() ? before : pastGame + QStringLiteral(", ") + before);
    }

    // Words no walk spells on the layout shown: the newest earlier layout that holds them lends its walk.
    std::vector<std::map<std::string, std::vector<tarnwick::Cell>>> solved(layouts.size());
    std::vector<bool> isSolved(layouts.size(), false);
    review.layoutOf.assign(review.words.words.size(), -1);
    for (std::size_t w = 0; w < review.words.words.size(); ++w) {
        tarnwick::GridWord& word = review.words.words[w];
        if (!word.path.empty()) {
            review.layoutOf[w] = shown;
            continue;
        }
        for (int i = int(layouts.size()) - 1; i >= 0; --i) {
            if (i == shown)
                continue;
            if (!isSolved[std::size_t(i)]) {
                for (tarnwick::GridWord& held : solver.Solve(layouts[std::size_t(i)], played.letterPool).words)
                    solved[std::size_t(i)][held.word] = std::move(held.path);
                isSolved[std::size_t(i)] = true;
            }
            const auto found = solved[std::size_t(i)].find(word.word);
            if (found != solved[std::size_t(i)].end()) {
                word.path = found->second;
                review.layoutOf[w] = i;
                break;
            }
        }
    }
    return review;
}

TfrmGridWords::TfrmGridWords(const tarnwick::GridWords& words, QWidget* owner)
    : TfrmGridWords(Review{words, {}, {}, {}, -1, true}, owner)
{
}

TfrmGridWords::TfrmGridWords(const Review& review, QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfrmGridWords>())
    , review_(review)
{
    static const bool pathOnce = (QAccessible::installFactory(PathLabelFactory), true);
    Q_UNUSED(pathOnce);
    setObjectName(QStringLiteral("frmGridWords"));
    ui->setupUi(this);
    ApplyDesignFonts(this);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->lvWords, &QTreeWidget::itemSelectionChanged, this, &TfrmGridWords::selectionChanged);

    const tarnwick::GridWords& words = review_.words;
    const bool withLayouts = !review_.layouts.isEmpty();
    if (review_.layoutOf.size() != words.words.size())
        review_.layoutOf.assign(words.words.size(), -1);
    ui->lblSummary->setText(Summary(words));

    std::map<std::size_t, std::pair<int, int>> byLength;  // letters: found, possible
    QList<QTreeWidgetItem*> items;
    QFont bold = ui->lvWords->font();
    bold.setBold(true);
    for (std::size_t i = 0; i < words.words.size(); ++i) {
        const tarnwick::GridWord& w = words.words[i];
        auto& [foundCount, possible] = byLength[w.word.size()];
        ++possible;
        foundCount += w.found ? 1 : 0;
        const int layout = review_.layoutOf[i];
        const bool shownNow = withLayouts ? layout >= 0 && layout == review_.shown : !w.path.empty();
        const QString last = review_.onScreen ? QStringLiteral("now") : QStringLiteral("last");
        auto* item = new QTreeWidgetItem({QString::fromLatin1(w.word), QString::number(w.points),
                                          w.found ? QStringLiteral("\u2713") : QString(),
                                          shownNow ? last : QStringLiteral("earlier")});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (w.found)
            item->setFont(0, bold);
        QString told;
        if (shownNow)
            told = QString::fromLatin1(tarnwick::PathInWords(w.word, w.path));
        else if (withLayouts && layout >= 0)
            told = Capitalised(review_.labels[layout]) + QStringLiteral(": ")
                + QString::fromLatin1(tarnwick::PathInWords(w.word, w.path));
        else if (withLayouts)
            told = QStringLiteral("No grid of this game spells it in one walk: no path to show");
        else
            told = QStringLiteral("Not on the letters as they lie now: no path to show");
        // On every column: a reader may be told of any cell of the row as the current one.
        for (int column = 0; column < item->columnCount(); ++column) {
            item->setToolTip(column, told);
            item->setData(column, Qt::AccessibleDescriptionRole, told);
        }
        items.append(item);
        paths_.push_back(withLayouts || shownNow ? w.path : std::vector<tarnwick::Cell>());
        pathTexts_.append(told);
    }
    ui->lvWords->addTopLevelItems(items);
    for (const auto& [letters, counts] : byLength) {
        auto* row = new QTreeWidgetItem(
            {QString::number(letters), QString::number(counts.first), QString::number(counts.second)});
        ui->lvLengths->addTopLevelItem(row);
    }
    ui->lvWords->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->lvWords->header()->setStretchLastSection(false);
    ui->lvWords->setColumnWidth(1, 45);
    ui->lvWords->setColumnWidth(2, 42);
    ui->lvWords->setColumnWidth(3, 52);
    ui->lvLengths->header()->setSectionResizeMode(QHeaderView::Stretch);
    ui->lvWords->setFocus();  // the words and their paths first, not the table of lengths
    ui->lvWords->installEventFilter(this);

    ui->imgGrid->setVisible(withLayouts);
    ui->lblLayout->setVisible(withLayouts);
    if (withLayouts)
        showLayout(review_.shown >= 0 ? review_.shown : int(review_.layouts.size()) - 1, {}, QString());
    // Side by side where the screen has room; the fit to the screen narrows it to one column.
    const QMargins margins = ui->layout->contentsMargins();
    resize(std::max(width(), SideBySideWidth() + margins.left() + margins.right()), height());
}

void TfrmGridWords::setGridFont(const QFont& font)
{
    ui->imgGrid->setFont(font);
}

int TfrmGridWords::SideBySideWidth() const
{
    if (ui->imgGrid->isHidden())
        return 0;
    return ui->imgGrid->sizeHint().width() + std::max(ui->contentLayout->spacing(), 0) + kWordsColumnWidth;
}

void TfrmGridWords::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QMargins margins = ui->layout->contentsMargins();
    const bool beside = width() - margins.left() - margins.right() >= SideBySideWidth();
    ui->contentLayout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void TfrmGridWords::showLayout(int layout, const QList<QPoint>& cells, const QString& note)
{
    if (layout < 0 || layout >= review_.layouts.size())
        return;
    ui->imgGrid->setCells(review_.layouts[layout]);
    ui->imgGrid->setPath(cells);
    ui->lblLayout->setText(Capitalised(review_.labels[layout]) + note);
}

bool TfrmGridWords::eventFilter(QObject* watched, QEvent* event)
{
    // The list's own focus event follows this one and names the list alone. The first word
    // is chosen only once the list has the focus: chosen before, it was read with the window
    // as it opened and again as the list took the focus.
    if (watched == ui->lvWords && event->type() == QEvent::FocusIn) {
        if (std::exchange(focusedBefore_, true))
            QTimer::singleShot(0, this, &TfrmGridWords::announceCurrentWord);
        else
            QTimer::singleShot(0, this, &TfrmGridWords::ChooseFirstWord);
    }
    return QDialog::eventFilter(watched, event);
}

// Tells a screen reader the current word, with its path, as moving to it would: on opening
// the window, and on coming back to the list, a reader hears more than "All words".
void TfrmGridWords::announceCurrentWord()
{
    QTreeWidgetItem* current = ui->lvWords->currentItem();
    if (!QAccessible::isActive() || !current || !ui->lvWords->hasFocus())
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(ui->lvWords);
    if (!list || !list->tableInterface())
        return;
    const int row = ui->lvWords->indexOfTopLevelItem(current);
    QAccessibleInterface* cell = list->tableInterface()->cellAt(row, ui->lvWords->currentColumn());
    if (!cell)
        return;
    QAccessibleEvent focus(ui->lvWords, QAccessible::Focus);
    focus.setChild(list->indexOfChild(cell));
    QAccessible::updateAccessibility(&focus);
}

// The first word is chosen once the dialog shows, so whoever draws paths is already listening.
void TfrmGridWords::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    // Shown with the focus elsewhere (a test, a window manager that keeps it): chosen now.
    QTimer::singleShot(0, this, [this] {
        if (!ui->lvWords->hasFocus())
            ChooseFirstWord();
    });
}

// The list makes its first row current as it takes the focus, but chooses nothing.
void TfrmGridWords::ChooseFirstWord()
{
    if (ui->lvWords->selectedItems().isEmpty() && ui->lvWords->topLevelItemCount() > 0)
        ui->lvWords->setCurrentItem(ui->lvWords->currentItem() ? ui->lvWords->currentItem() : ui->lvWords->topLevelItem(0));
}

TfrmGridWords::~TfrmGridWords() = default;

QString TfrmGridWords::Summary(const tarnwick::GridWords& words)
{
    return QStringLiteral("Found %1 of %2 words, %3 of %4 points.")
        .arg(words.foundCount)
        .arg(words.words.size())
        .arg(words.foundPoints)
        .arg(words.maxScore);
}

QPoint TfrmGridWords::PlaceBeside(const QRect& owner, const QRect& keepClear, const QSize& size,
                                  const QRect& available)
{
    constexpr int kGap = 8;
    const auto inside = [&](int left, int top) {
        // As far as it fits; a frame larger than the screen keeps its title bar in reach.
        left = std::max(std::min(left, available.right() + 1 - size.width()), available.left());
        top = std::max(std::min(top, available.bottom() + 1 - size.height()), available.top());
        return QPoint(left, top);
    };
    const auto fits = [&](int left) { return left >= available.left() && left + size.width() <= available.right() + 1; };
    const int rightOf = owner.right() + 1 + kGap;
    const int leftOf = owner.left() - kGap - size.width();
    for (const int left : {rightOf, leftOf, keepClear.right() + 1 + kGap, keepClear.left() - kGap - size.width()}) {
        if (fits(left))
            return inside(left, owner.top());
    }
    const int roomRight = available.right() - owner.right();
    const int roomLeft = owner.left() - available.left();
    return inside(roomRight >= roomLeft ? rightOf : leftOf, owner.top());
}

void TfrmGridWords::placeBeside(const QWidget* owner, const QWidget* keepClear)
{
    const QScreen* screen = owner->screen();
    if (!screen)
        return;
    // Not shown yet, the dialog has no frame: it will have one as thick as its owner's.
    const QSize frame = owner->frameGeometry().size() - owner->geometry().size();
    const QRect clear(keepClear->mapToGlobal(QPoint(0, 0)), keepClear->size());
    move(PlaceBeside(owner->frameGeometry(), clear, size() + frame, screen->availableGeometry()));
}

void TfrmGridWords::selectionChanged()
{
    QList<QPoint> cells;
    QString told;
    int layout = review_.shown >= 0 ? review_.shown : int(review_.layouts.size()) - 1;
    QString note;
    bool onMainGrid = review_.layouts.isEmpty();
    const QList<QTreeWidgetItem*> selected = ui->lvWords->selectedItems();
    if (!selected.isEmpty()) {
        const int index = ui->lvWords->indexOfTopLevelItem(selected.front());
        for (const tarnwick::Cell& c : paths_[std::size_t(index)])
            cells.append(QPoint(c.column, c.row));
        told = selected.front()->text(0) + QStringLiteral(": ") + pathTexts_[index];
        if (!review_.layouts.isEmpty()) {
            const int of = review_.layoutOf[std::size_t(index)];
            if (of >= 0)
                layout = of;
            else
                note = QStringLiteral(": no walk spells %1").arg(selected.front()->text(0));
            onMainGrid = review_.onScreen && of >= 0 && of == review_.shown;
        }
    }
    ui->lblPath->setText(told);
    showLayout(layout, cells, note);
    // The main grid shows the letters as they lie now: a walk on another layout is not on them.
    emit pathShown(onMainGrid ? cells : QList<QPoint>());
}
