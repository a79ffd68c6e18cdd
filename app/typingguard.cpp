/*
 * Decides which keys count in a newly opened dialog. The guard filters the whole application's
 * events, hands the times of showing, painting and key presses, by its own clock, to KeySettling,
 * and swallows presses that come too soon. Once one key counts, KeySettling stays open. The settle
 * and still times are shared by the file and read as a guard is made, so changing them leaves
 * existing guards alone.
 */
#include "typingguard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

std::chrono::milliseconds settle = TypingGuard::kSettle;
std::chrono::milliseconds still = TypingGuard::kStill;

}  // namespace

void KeySettling::KeyBefore(std::int64_t atMs)
{
    lastKey_ = hasLastKey_ ? std::max(lastKey_, atMs) : atMs;
    hasLastKey_ = true;
}

void KeySettling::Shown(std::int64_t nowMs)
{
    shown_ = true;
    shownAt_ = std::max(shownAt_, nowMs);
}

bool KeySettling::WouldCount(std::int64_t nowMs) const
{
    // With 200 ms to react and 300 ms of stillness, shown at 50 and last key at 100, a key at 260
    // is late enough after the showing but only 160 after the last key. It is set aside, and the
    // next counts from 560.
    return open_ || (shown_ && nowMs - shownAt_ >= reactMs_ && (!hasLastKey_ || nowMs - lastKey_ >= stillMs_));
}

bool KeySettling::Counts(std::int64_t nowMs)
{
    if (WouldCount(nowMs))
        return open_ = true;
    KeyBefore(nowMs);
    setAside_ = true;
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

TypingGuard::TypingGuard(QWidget* dialog, std::chrono::milliseconds sinceLastKey, std::function<void()> setAside)
    : QObject(dialog)
    , dialog_(dialog)
    , settling_(kReact.count(), still.count())
    , setAside_(std::move(setAside))
{
    clock_.start();
    // The clock has just started at 0, so a key pressed 50 ms ago is entered at -50.
    if (sinceLastKey.count() >= 0)
        settling_.KeyBefore(-sinceLastKey.count());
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

void TypingGuard::setStillTime(std::chrono::milliseconds time)
{
    still = time;
}

std::chrono::milliseconds TypingGuard::stillTime()
{
    return still;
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
    // Only asked here, not counted: the same key returns as a press, which must still find the
    // flag unset to call setAside_.
    case QEvent::ShortcutOverride:
        // Taken here, the key goes on as a key press, which is dropped below, not as a shortcut.
        if (Inside(watched) && !settling_.WouldCount(clock_.elapsed())) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (Inside(watched)) {
            // Read before Counts, which may set it, so that the callback runs for the first key
            // only.
            const bool before = settling_.SetAside();
            if (!settling_.Counts(clock_.elapsed())) {
                if (!before && setAside_)
                    setAside_();
                event->accept();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
