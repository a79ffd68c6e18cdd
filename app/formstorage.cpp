#include "formstorage.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <optional>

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

}  // namespace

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
    const QSettings settings;
    const QVariant name = settings.value(QLatin1String(kName));
    if (name.typeId() == QMetaType::QString && name.toString().size() <= kLongestName)
        name_->setText(name.toString());
    if (const auto sound = readBool(settings, kSound))
        sound_->setChecked(*sound);
    if (const auto timed = readBool(settings, kTimed))
        timed_->setChecked(*timed);

    const auto left = readInt(settings, kLeft);
    const auto top = readInt(settings, kTop);
    QPoint position = kDesignPosition;
    if (left && top && isReachable({*left, *top}, form_->frameGeometry().size()))
        position = {*left, *top};
    form_->move(position);
    if (settings.value(QLatin1String(kState)).toString() == u"minimized")
        form_->setWindowState(form_->windowState() | Qt::WindowMinimized);
}

QString FormStorage::save()
{
    return Write({
        {QLatin1String(kName), name_->text()},
        {QLatin1String(kSound), sound_->isChecked()},
        {QLatin1String(kTimed), timed_->isChecked()},
        {QLatin1String(kState), form_->isMinimized() ? QStringLiteral("minimized") : QStringLiteral("normal")},
        // The normal position: a minimized window keeps it as its position.
        {QLatin1String(kLeft), form_->pos().x()},
        {QLatin1String(kTop), form_->pos().y()},
    });
}

QString FormStorage::Write(const QList<std::pair<QString, QVariant>>& values)
{
    QSettings settings;
    if (settings.format() != QSettings::IniFormat && settings.format() != QSettings::NativeFormat)
        return {};
#ifdef Q_OS_WIN
    // The registry has no file to lose.
    for (const auto& [key, value] : values)
        settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError ? QString() : QStringLiteral("The settings could not be saved.");
#else
    // QSettings replaces its file through a buffered QSaveFile, which in Qt 6.4
    // commits a short or empty file when the disk is full. So the settings are
    // written to a scratch file first, checked whole, and only then put in place
    // by a write that reports every failure; the old file stays otherwise.
    const QString path = settings.fileName();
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
        QSettings out(scratch.fileName(), QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            out.setValue(key, settings.value(key));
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
