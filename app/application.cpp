#include "application.h"

#include "designfonts.h"
#include "version.h"
#include "windowfit.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include <exception>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

void SetApplicationIcon()
{
    // Read as PNG outright: a name without a suffix sends QIcon to the MIME
    // database and its regular expressions as well, and a reader left to
    // detect the format loads every image plugin (JPEG, GIF, ICO ...) to ask it.
    QIcon icon;
    for (const QString& name : {QStringLiteral(":/MAINICON"), QStringLiteral(":/MAINICON256")}) {
        QImageReader reader(name, "PNG");
        reader.setAutoDetectImageFormat(false);
        if (const QImage image = reader.read(); !image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    QApplication::setWindowIcon(icon);
}

class FirstPaint final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Once the painted window is on its way to the screen.
            QTimer::singleShot(0, qApp, SetApplicationIcon);
            deleteLater();
        }
        return false;
    }
};

}  // namespace

void ConfigureApplication(bool withIcon)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pellory"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));
    // Not setApplicationDisplayName: Qt would append it to every window title.
    QGuiApplication::setDesktopFileName(QStringLiteral("invalid.pellory.Tarnwick"));
    if (withIcon)
        SetApplicationIcon();
    RegisterFontSubstitutes();
    windowfit::FitEveryWindow();
}

void SetIconAfterFirstPaint(QWidget* window)
{
    window->installEventFilter(new FirstPaint(window));
}

void UseAccountHomeWhenUnset()
{
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir && *account->pw_dir)
        qputenv("HOME", account->pw_dir);
#endif
}

void ShowFailure(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tarnwick"), message, QMessageBox::Ok, parent);
    // Messages carry paths and names from outside, never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

TarnwickApplication::TarnwickApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    ConfigureApplication(false);
}

bool TarnwickApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowFailure(activeWindow(), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowFailure(activeWindow(), QStringLiteral("An unexpected error occurred."));
    }
    return false;
}
