#include "application.h"

#include "designfonts.h"
#include "version.h"

#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

#include <exception>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

void ConfigureApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pellory"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));
    // Not setApplicationDisplayName: Qt would append it to every window title.
    QGuiApplication::setDesktopFileName(QStringLiteral("invalid.pellory.Tarnwick"));
    // Read as PNG outright: a name without a suffix sends QIcon to the MIME
    // database and every image plugin (JPEG's library too) before the window shows.
    QIcon icon;
    for (const QString& name : {QStringLiteral(":/MAINICON"), QStringLiteral(":/MAINICON256")}) {
        QPixmap pixmap;
        if (pixmap.load(name, "PNG"))
            icon.addPixmap(pixmap);
    }
    QApplication::setWindowIcon(icon);
    RegisterFontSubstitutes();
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
    ConfigureApplication();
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
