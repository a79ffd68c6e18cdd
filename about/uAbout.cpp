#include "uAbout.h"

#include "designcolours.h"
#include "designfonts.h"
#include "ui_uAbout.h"
#include "version.h"

#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmapCache>
#include <QTimer>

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

// The design's headings are navy and its links the desktop's link colour, both chosen for a pale page.
const QColor kHeading(0, 0, 128);
const char* const kDesignText = "designText";

// Made once: each new QIcon leaves a pixmap of its own in Qt's pixmap cache, 9 kB an opening.
QPixmap AboutIcon()
{
    const QString key = QStringLiteral("tarnwick-about-icon@%1").arg(qApp->devicePixelRatio());
    QPixmap icon;
    if (!QPixmapCache::find(key, &icon)) {
        icon = QIcon(QStringLiteral(":/MAINICON")).pixmap(48, 48);
        QPixmapCache::insert(key, icon);
    }
    return icon;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfrmAbout>())
{
    setObjectName(QStringLiteral("frmAbout"));
    ui->setupUi(this);
    ApplyDesignFonts(this);
    ui->imgAbout->setPixmap(AboutIcon());
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard)
            label->installEventFilter(this);
    }
    FormCreate();
    ShowColours();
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

void TfrmAbout::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Once every control has the new colours: the dialog hears of them before its pages do.
    if (event->type() == QEvent::PaletteChange)
        QTimer::singleShot(0, this, &TfrmAbout::ShowColours);
}

// The design's colours where the page is the design's pale one; on any other
// (a dark desktop theme) the same hues made readable on the page shown.
void TfrmAbout::ShowColours()
{
    for (QLabel* label : {ui->JvHTLabel1, ui->JvHTLabel2, ui->JvHTLabel3}) {
        if (!label->property(kDesignText).isValid())
            label->setProperty(kDesignText, label->text());
        QString text = label->property(kDesignText).toString();
        const QColor background = BackgroundOf(label);
        if (!IsDesignBackground(background)) {
            const QString heading = ReadableOn(kHeading, background).name();
            const QString link = ReadableOn(label->palette().color(QPalette::Link), background).name();
            text.replace(QLatin1String("color:navy"), QLatin1String("color:") + heading)
                .replace(QLatin1String("<a href="), QStringLiteral("<a style=\"color:%1\" href=").arg(link));
        }
        // A label colours its links as it reads its text, from the theme of that moment.
        label->clear();
        label->setText(text);
    }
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
