#include "formstorage.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QWidget>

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

void FormStorage::save()
{
    QSettings settings;
    settings.setValue(QLatin1String(kName), name_->text());
    settings.setValue(QLatin1String(kSound), sound_->isChecked());
    settings.setValue(QLatin1String(kTimed), timed_->isChecked());
    settings.setValue(QLatin1String(kState),
                      form_->isMinimized() ? QStringLiteral("minimized") : QStringLiteral("normal"));
    // The normal position: a minimized window keeps it as its position.
    settings.setValue(QLatin1String(kLeft), form_->pos().x());
    settings.setValue(QLatin1String(kTop), form_->pos().y());
}
