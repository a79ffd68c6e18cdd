#include "uAbout.h"

#include "designfonts.h"
#include "ui_uAbout.h"
#include "version.h"

#include <QIcon>

TfrmAbout::TfrmAbout(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfrmAbout>())
{
    setObjectName(QStringLiteral("frmAbout"));
    ui->setupUi(this);
    ApplyDesignFonts(this);
    ui->imgAbout->setPixmap(QIcon(QStringLiteral(":/MAINICON")).pixmap(48, 48));
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

TfrmAbout::~TfrmAbout() = default;

QString TfrmAbout::VersionText()
{
    return QStringLiteral("Version ") + QStringLiteral(TARNWICK_VERSION);
}

void TfrmAbout::FormCreate()
{
    ui->lblVersion->setText(VersionText());
    ui->PageControl1->setCurrentIndex(0);
}
