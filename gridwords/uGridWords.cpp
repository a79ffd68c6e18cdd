#include "uGridWords.h"

#include "designfonts.h"
#include "ui_uGridWords.h"

#include <QHeaderView>

#include <algorithm>
#include <map>
#include <set>

namespace {

std::set<std::string> FoundSet(const std::vector<std::string>& found)
{
    return {found.begin(), found.end()};
}

}  // namespace

TfrmGridWords::TfrmGridWords(const tarnwick::GridWords& words, const std::vector<std::string>& found,
                             QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfrmGridWords>())
{
    setObjectName(QStringLiteral("frmGridWords"));
    ui->setupUi(this);
    ApplyDesignFonts(this);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->lvWords, &QTreeWidget::itemSelectionChanged, this, &TfrmGridWords::selectionChanged);

    ui->lblSummary->setText(Summary(words, found));

    const std::set<std::string> foundWords = FoundSet(found);
    std::map<std::size_t, std::pair<int, int>> byLength;  // letters: found, possible
    QList<QTreeWidgetItem*> items;
    for (const tarnwick::GridWord& w : words.words) {
        const bool wasFound = foundWords.count(w.word) > 0;
        auto& [foundCount, possible] = byLength[w.word.size()];
        ++possible;
        foundCount += wasFound ? 1 : 0;
        auto* item = new QTreeWidgetItem({QString::fromStdString(w.word), QString::number(w.points),
                                          wasFound ? QStringLiteral("\u2713") : QString()});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (wasFound) {
            QFont bold = ui->lvWords->font();
            bold.setBold(true);
            item->setFont(0, bold);
        }
        items.append(item);
        paths_.push_back(w.path);
    }
    ui->lvWords->addTopLevelItems(items);
    for (const auto& [letters, counts] : byLength) {
        auto* row = new QTreeWidgetItem(
            {QString::number(letters), QString::number(counts.first), QString::number(counts.second)});
        ui->lvLengths->addTopLevelItem(row);
    }
    ui->lvWords->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->lvWords->header()->setStretchLastSection(false);
    ui->lvWords->setColumnWidth(1, 60);
    ui->lvWords->setColumnWidth(2, 60);
    ui->lvLengths->header()->setSectionResizeMode(QHeaderView::Stretch);
}

TfrmGridWords::~TfrmGridWords() = default;

QString TfrmGridWords::Summary(const tarnwick::GridWords& words, const std::vector<std::string>& found)
{
    const std::set<std::string> foundWords = FoundSet(found);
    int foundCount = 0;
    int foundPoints = 0;
    for (const tarnwick::GridWord& w : words.words) {
        if (foundWords.count(w.word)) {
            ++foundCount;
            foundPoints += w.points;
        }
    }
    return QStringLiteral("Found %1 of %2 words, %3 of %4 points.")
        .arg(foundCount)
        .arg(words.words.size())
        .arg(foundPoints)
        .arg(words.maxScore);
}

void TfrmGridWords::selectionChanged()
{
    QList<QPoint> cells;
    const QList<QTreeWidgetItem*> selected = ui->lvWords->selectedItems();
    if (!selected.isEmpty()) {
        const int index = ui->lvWords->indexOfTopLevelItem(selected.front());
        for (const tarnwick::Cell& c : paths_[std::size_t(index)])
            cells.append(QPoint(c.column, c.row));
    }
    emit pathShown(cells);
}
