#include "application.h"

#include "designfonts.h"
#include "version.h"
#include "windowfit.h"

#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <exception>
#include <utility>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

QImage ReadIconImage(const QString& name)
{
    // Read as PNG outright: a reader left to detect the format loads every
    // image plugin (JPEG, GIF, ICO ...) to ask it.
    QImageReader reader(name, "PNG");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The window icon drawn from its PNG whenever a window asks for it: the window
// system keeps its own copy, so the game does not hold the decoded 256-pixel
// image (256 kB) for its whole life.
class ResourceIconEngine final : public QIconEngine {
public:
    ResourceIconEngine(QStringList names, QList<QSize> sizes)
        : names_(std::move(names))
        , sizes_(std::move(sizes))
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The smallest image that covers the size (the sizes go up), else the largest; scaled down to fit, as QIcon does.
        if (sizes_.isEmpty())
            return {};
        qsizetype best = 0;
        while (best + 1 < sizes_.size()
               && (sizes_[best].width() < size.width() || sizes_[best].height() < size.height()))
            ++best;
        QImage image = ReadIconImage(names_[best]);
        if (!image.isNull() && (image.width() > size.width() || image.height() > size.height()))
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(image));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        for (const QSize& available : sizes_) {
            if (available == size)
                return size;
        }
        return sizes_.isEmpty() ? QSize() : sizes_.last().scaled(size, Qt::KeepAspectRatio).boundedTo(sizes_.last());
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
    bool isNull() override { return sizes_.isEmpty(); }
    QIconEngine* clone() const override { return new ResourceIconEngine(names_, sizes_); }
    QString key() const override { return QStringLiteral("TarnwickResourceIcon"); }

private:
    const QStringList names_;
    const QList<QSize> sizes_;
};

void SetApplicationIcon()
{
    QStringList names;
    QList<QSize> sizes;
    for (const QString& name : {QStringLiteral(":/MAINICON"), QStringLiteral(":/MAINICON256")}) {
        QImageReader reader(name, "PNG");
        reader.setAutoDetectImageFormat(false);
        if (const QSize size = reader.size(); size.isValid()) {
            names.append(name);
            sizes.append(size);
        }
    }
    QApplication::setWindowIcon(QIcon(new ResourceIconEngine(names, sizes)));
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
