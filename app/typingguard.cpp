#include "typingguard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace {

std::chrono::milliseconds settle = TypingGuard::kSettle;

}  // namespace

void KeySettling::Shown(std::int64_t nowMs)
{
    shown_ = true;
    stillSince_ = std::max(stillSince_, nowMs);
}

bool KeySettling::WouldCount(std::int64_t nowMs) const
{
    return open_ || (shown_ && nowMs - stillSince_ >= settleMs_);
}

bool KeySettling::Counts(std::int64_t nowMs)
{
    if (WouldCount(nowMs))
        return open_ = true;
    stillSince_ = std::max(stillSince_, nowMs);
    return false;
}

TypingGuard::TypingGuard(QWidget* dialog)
    : QObject(dialog)
    , dialog_(dialog)
    , settling_(settle.count())
{
    clock_.start();
    qApp->installEventFilter(this);
}

TypingGuard::~TypingGuard()
{
    qApp->removeEventFilter(this);
}

void TypingGuard::setSettleTime(std::chrono::milliseconds time)
{
    settle = time;
}

std::chrono::milliseconds TypingGuard::settleTime()
{
    return settle;
}

bool TypingGuard::Inside(QObject* object) const
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && (widget == dialog_ || dialog_->isAncestorOf(widget));
}

bool TypingGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Paint:
        // Shown, then first painted: the still moment starts when the player can see it.
        if (watched == dialog_ && !painted_) {
            painted_ = event->type() == QEvent::Paint;
            settling_.Shown(clock_.elapsed());
        }
        break;
    case QEvent::ShortcutOverride:
        // Taken here, the key goes on as a key press, which is dropped below, not as a shortcut.
        if (Inside(watched) && !settling_.WouldCount(clock_.elapsed())) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (Inside(watched) && !settling_.Counts(clock_.elapsed())) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
