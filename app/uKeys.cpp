#include "uKeys.h"

#include "ui_uKeys.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTimer>

TfrmKeys::TfrmKeys(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmKeys>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmKeys"));
    // Each group opened alone: expandAll() marks every key's row expanded too, and a reader says so.
    for (int i = 0; i < ui->tvKeys->topLevelItemCount(); ++i)
        ui->tvKeys->topLevelItem(i)->setExpanded(true);
    ui->tvKeys->header()->resizeSection(0, 240);
    // A reader starts on the first key, not on its group.
    ui->tvKeys->setCurrentItem(ui->tvKeys->topLevelItem(0)->child(0));
    ui->tvKeys->setFocus();
    ui->tvKeys->installEventFilter(this);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The list taking the focus is read by its name alone: the current key is told as
// moving to it would be, as the window opens and as Tab comes back.
bool TfrmKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->tvKeys && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, &TfrmKeys::TellCurrentKey);
    return QDialog::eventFilter(watched, event);
}

void TfrmKeys::TellCurrentKey()
{
    QTreeWidgetItem* current = ui->tvKeys->currentItem();
    if (!QAccessible::isActive() || !current || !ui->tvKeys->hasFocus())
        return;
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(ui->tvKeys);
    if (!tree || !tree->tableInterface())
        return;
    int row = 0;  // among the rows shown, as the tree's cells are counted
    for (QTreeWidgetItem* above = ui->tvKeys->itemAbove(current); above; above = ui->tvKeys->itemAbove(above))
        ++row;
    QAccessibleInterface* cell = tree->tableInterface()->cellAt(row, 0);
    if (!cell)
        return;
    QAccessibleEvent focus(ui->tvKeys, QAccessible::Focus);
    focus.setChild(tree->indexOfChild(cell));
    QAccessible::updateAccessibility(&focus);
}

TfrmKeys::~TfrmKeys() = default;
