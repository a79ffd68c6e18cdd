#include "uGridWords.h"

#include "designfonts.h"
#include "pathwords.h"
#include "ui_uGridWords.h"

#include <QAccessible>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include <map>

TfrmGridWords::TfrmGridWords(const tarnwick::GridWords& words, QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfrmGridWords>())
{
    setObjectName(QStringLiteral("frmGridWords"));
    ui->setupUi(this);
    ApplyDesignFonts(this);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->lvWords, &QTreeWidget::itemSelectionChanged, this, &TfrmGridWords::selectionChanged);

    ui->lblSummary->setText(Summary(words));

    std::map<std::size_t, std::pair<int, int>> byLength;  // letters: found, possible
    QList<QTreeWidgetItem*> items;
    QFont bold = ui->lvWords->font();
    bold.setBold(true);
    for (const tarnwick::GridWord& w : words.words) {
        auto& [foundCount, possible] = byLength[w.word.size()];
        ++possible;
        foundCount += w.found ? 1 : 0;
        const bool shownNow = !w.path.empty();
        auto* item = new QTreeWidgetItem({QString::fromLatin1(w.word), QString::number(w.points),
                                          w.found ? QStringLiteral("\u2713") : QString(),
                                          shownNow ? QStringLiteral("now") : QStringLiteral("earlier")});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (w.found)
            item->setFont(0, bold);
        const QString told = shownNow ? QString::fromLatin1(tarnwick::PathInWords(w.word, w.path))
                                      : QStringLiteral("Not on the letters as they lie now: no path to show");
        // On every column: a reader may be told of any cell of the row as the current one.
        for (int column = 0; column < item->columnCount(); ++column) {
            item->setToolTip(column, told);
            item->setData(column, Qt::AccessibleDescriptionRole, told);
        }
        items.append(item);
        paths_.push_back(w.path);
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
    ui->lvWords->setColumnWidth(1, 55);
    ui->lvWords->setColumnWidth(2, 50);
    ui->lvWords->setColumnWidth(3, 60);
    ui->lvLengths->header()->setSectionResizeMode(QHeaderView::Stretch);
    ui->lvWords->setFocus();  // the words and their paths first, not the table of lengths
    ui->lvWords->installEventFilter(this);
}

bool TfrmGridWords::eventFilter(QObject* watched, QEvent* event)
{
    // The list's own focus event follows this one and names the list alone.
    if (watched == ui->lvWords && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, &TfrmGridWords::announceCurrentWord);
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
    if (!ui->lvWords->currentItem() && ui->lvWords->topLevelItemCount() > 0)
        ui->lvWords->setCurrentItem(ui->lvWords->topLevelItem(0));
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
    adjustSize();
    // Not shown yet, the dialog has no frame: it will have one as thick as its owner's.
    const QSize frame = owner->frameGeometry().size() - owner->geometry().size();
    const QRect clear(keepClear->mapToGlobal(QPoint(0, 0)), keepClear->size());
    move(PlaceBeside(owner->frameGeometry(), clear, size() + frame, screen->availableGeometry()));
}

void TfrmGridWords::selectionChanged()
{
    QList<QPoint> cells;
    QString told;
    const QList<QTreeWidgetItem*> selected = ui->lvWords->selectedItems();
    if (!selected.isEmpty()) {
        const int index = ui->lvWords->indexOfTopLevelItem(selected.front());
        for (const tarnwick::Cell& c : paths_[std::size_t(index)])
            cells.append(QPoint(c.column, c.row));
        told = selected.front()->text(0) + QStringLiteral(": ") + pathTexts_[index];
    }
    ui->lblPath->setText(told);
    emit pathShown(cells);
}
