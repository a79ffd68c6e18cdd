#include "uKeys.h"

#include "ui_uKeys.h"

#include <QDialogButtonBox>
#include <QHeaderView>

TfrmKeys::TfrmKeys(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmKeys>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmKeys"));
    ui->tvKeys->expandAll();
    ui->tvKeys->header()->resizeSection(0, 240);
    // A reader starts on the first key, not on its group.
    ui->tvKeys->setCurrentItem(ui->tvKeys->topLevelItem(0)->child(0));
    ui->tvKeys->setFocus();
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TfrmKeys::~TfrmKeys() = default;
