#include "formstorage.h"

#include "windowfit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <cstdio>
#include <memory>
#include <optional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

std::optional<bool> readBool(const QSettings& settings, const char* key)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return std::nullopt;
}

std::optional<int> readInt(const QSettings& settings, const char* key)
{
    bool ok = false;
    const int value = settings.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Enough of the title bar must show on some screen for the player to grab it.
bool isReachable(QPoint position, QSize size)
{
    const QRect titleBar(position, QSize(qMin(size.width(), 120), 24));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(titleBar))
            return true;
    }
    return false;
}

// A settings file cut short by a full disk lacks its last lines or its last
// line end; every plainly named key starts a line of its own.
[[maybe_unused]] bool isWhole(const QByteArray& bytes, const QStringList& keys)
{
    if (!bytes.endsWith('\n'))
        return false;
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._]+$"));
    return std::all_of(keys.begin(), keys.end(), [&bytes](const QString& key) {
        if (!plain.match(key).hasMatch())
            return true;
        const QByteArray line = key.toLatin1() + '=';
        return bytes.startsWith(line) || bytes.contains('\n' + line);
    });
}

// The settings file itself and nothing else: no fallback to organisation-wide or
// system files, which are read at construction and could be anything.
std::unique_ptr<QSettings> SettingsAt(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return std::make_unique<QSettings>();
#else
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
#endif
}

}  // namespace

QString FormStorage::FilePath()
{
#ifdef Q_OS_WIN
    return {};
#else
    // QSettings reads its files as it is made, and tells its folder only then:
    // ask one made for names that hold no file.
    const QSettings probe(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Pellory.probe"),
                          QStringLiteral("probe"));
    const QFileInfo file(probe.fileName());
    const QString folder = QFileInfo(file.absolutePath()).absolutePath();
    const QString extension = file.fileName().mid(file.fileName().indexOf(u'.'));
    return folder + u'/' + QCoreApplication::organizationName() + u'/' + QCoreApplication::applicationName()
        + extension;
#endif
}

QString FormStorage::NotSettings(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return {};
#else
    const QByteArray native = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(native.constData(), &link) != 0)
        return {};  // nothing there yet, or nothing this player may see: QSettings says which
    struct stat target {};
    if (::stat(native.constData(), &target) != 0)
        return QStringLiteral("it is a symbolic link to nothing");
    const QString via = S_ISLNK(link.st_mode)
        ? QStringLiteral("it is a symbolic link to %1, ").arg(QDir::toNativeSeparators(QFileInfo(path).symLinkTarget()))
        : QStringLiteral("it is ");
    if (S_ISDIR(target.st_mode))
        return via + QStringLiteral("a folder");
    if (S_ISFIFO(target.st_mode))
        return via + QStringLiteral("a named pipe (FIFO)");
    if (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode))
        return via + QStringLiteral("a device");
    if (!S_ISREG(target.st_mode))
        return via + QStringLiteral("not a file");
    if (target.st_size > kLargestFile)
        return via + QStringLiteral("%1 MB, far more than settings take").arg(double(target.st_size) / 1e6, 0, 'f', 1);
    return {};
#endif
}

FormStorage::FormStorage(QWidget* form, QLineEdit* name, QCheckBox* sound, QCheckBox* timed)
    : QObject(form)
    , form_(form)
    , name_(name)
    , sound_(sound)
    , timed_(timed)
{
    setObjectName(QStringLiteral("sysStor"));
}

void FormStorage::restore()
{
    const QString path = FilePath();
    if (const QString what = NotSettings(path); !what.isEmpty()) {
        // The window is not up yet and a box here would come at every start:
        // one line for whoever started the game, and the close says it again.
        std::fprintf(stderr, "Tarnwick: %s was not read as settings: %s. The game starts with its own settings "
                             "and leaves it as it is.\n",
                     qPrintable(QDir::toNativeSeparators(path)), qPrintable(what));
        std::fflush(stderr);
        return;
    }
    const auto stored = SettingsAt(path);
    const QSettings& settings = *stored;
    const QVariant name = settings.value(QLatin1String(kName));
    if (name.typeId() == QMetaType::QString && name.toString().size() <= kLongestName)
        name_->setText(name.toString());
    if (const auto sound = readBool(settings, kSound))
        sound_->setChecked(*sound);
    if (const auto timed = readBool(settings, kTimed))
        timed_->setChecked(*timed);
    // Checked against the languages by the window: an unknown one leaves English.
    if (const QVariant language = settings.value(QLatin1String(kLanguage)); language.typeId() == QMetaType::QString)
        language_ = language.toString().left(16);

    const auto left = readInt(settings, kLeft);
    const auto top = readInt(settings, kTop);
    QPoint position = kDesignPosition;
    if (left && top && isReachable({*left, *top}, form_->frameGeometry().size()))
        position = {*left, *top};
    form_->move(position);
    // Fitted now; the application fits it again once shown, when the window's frame is known.
    FitOnScreen(form_);
    if (settings.value(QLatin1String(kState)).toString() == u"minimized")
        form_->setWindowState(form_->windowState() | Qt::WindowMinimized);
}

QPoint FormStorage::Fitted(const QRect& frame, const QRect& available)
{
    QPoint shift;
    if (frame.right() > available.right())
        shift.rx() = available.right() - frame.right();
    if (frame.bottom() > available.bottom())
        shift.ry() = available.bottom() - frame.bottom();
    // Larger than the screen: the title bar and the top left stay on it.
    shift.rx() = std::max(shift.x(), available.left() - frame.left());
    shift.ry() = std::max(shift.y(), available.top() - frame.top());
    return frame.topLeft() + shift;
}

void FormStorage::FitOnScreen(QWidget* window)
{
    windowfit::Fit(window);
}

QString FormStorage::save()
{
    QList<std::pair<QString, QVariant>> values{
        {QLatin1String(kName), name_->text()},
        {QLatin1String(kSound), sound_->isChecked()},
        {QLatin1String(kTimed), timed_->isChecked()},
        {QLatin1String(kState), form_->isMinimized() ? QStringLiteral("minimized") : QStringLiteral("normal")},
        // The normal position: a minimized window keeps it as its position.
        {QLatin1String(kLeft), form_->pos().x()},
        {QLatin1String(kTop), form_->pos().y()},
    };
    if (!language_.isEmpty())
        values.append({QLatin1String(kLanguage), language_});
    return Write(values);
}

QString FormStorage::Write(const QList<std::pair<QString, QVariant>>& values)
{
    if (QSettings::defaultFormat() != QSettings::IniFormat && QSettings::defaultFormat() != QSettings::NativeFormat)
        return {};
#ifdef Q_OS_WIN
    // The registry has no file to lose.
    QSettings settings;
    for (const auto& [key, value] : values)
        settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError ? QString() : QStringLiteral("The settings could not be saved.");
#else
    // QSettings replaces its file through a buffered QSaveFile, which in Qt 6.4
    // commits a short or empty file when the disk is full. So the settings are
    // written to a scratch file first, checked whole, and only then put in place
    // by a write that reports every failure; the old file stays otherwise.
    const QString path = FilePath();
    // QSaveFile renames over whatever a link leads to, a device too.
    if (const QString what = NotSettings(path); !what.isEmpty())
        return QStringLiteral("Your settings could not be saved to %1: %2. It was left as it is.")
            .arg(QDir::toNativeSeparators(path), what);
    const auto failed = [&path](const QString& why) {
        return QStringLiteral("Your settings could not be saved to %1: %2. The previous settings are kept.")
            .arg(QDir::toNativeSeparators(path), why);
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failed(QStringLiteral("its folder could not be created"));
    QTemporaryFile scratch(path + QStringLiteral(".XXXXXX"));
    if (!scratch.open())
        return failed(scratch.errorString());
    scratch.close();
    QStringList keys;
    {
        const auto settings = SettingsAt(path);
        QSettings out(scratch.fileName(), QSettings::IniFormat);
        for (const QString& key : settings->allKeys())
            out.setValue(key, settings->value(key));
        for (const auto& [key, value] : values)
            out.setValue(key, value);
        out.sync();
        if (out.status() != QSettings::NoError)
            return failed(QStringLiteral("the new settings could not be written"));
        keys = out.allKeys();
    }
    QFile written(scratch.fileName());
    const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    if (!isWhole(bytes, keys))
        return failed(QStringLiteral("the disk may be full"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(why);
    }
    return {};
#endif
}
