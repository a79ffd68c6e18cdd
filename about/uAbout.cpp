#include "uAbout.h"

#include "designfonts.h"
#include "ui_uAbout.h"
#include "version.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>

namespace {

// A label moves the focus among its links by itself and tells assistive technology
// nothing of it, so a reader heard silence on Tab; while a link has the focus, the
// label's description names it.
void TellFocusedLink(QLabel* label)
{
    const QString link = label->hasFocus() && label->hasSelectedText()
        ? QStringLiteral("Link: ") + label->selectedText()
        : QString();
    if (label->accessibleDescription() != link)
        label->setAccessibleDescription(link);
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfrmAbout>())
{
    setObjectName(QStringLiteral("frmAbout"));
    ui->setupUi(this);
    ApplyDesignFonts(this);
    ui->imgAbout->setPixmap(QIcon(QStringLiteral(":/MAINICON")).pixmap(48, 48));
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard)
            label->installEventFilter(this);
    }
    FormCreate();
}

TfrmAbout::~TfrmAbout() = default;

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut)
        TellFocusedLink(label);
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Let the label move the focus first, then say where it went.
    static_cast<QObject*>(label)->event(event);
    TellFocusedLink(label);
    return true;
}

QString TfrmAbout::VersionText()
{
    return QStringLiteral("Version ") + QStringLiteral(TARNWICK_VERSION);
}

void TfrmAbout::FormCreate()
{
    ui->lblVersion->setText(VersionText());
    ui->PageControl1->setCurrentIndex(0);
}
