/*
 * Keeps windows and their frames inside the usable area of a screen. An application-wide event
 * filter sees windows being shown, moved or resized and hands them to Fit, which gathers the frame
 * margins and the screen, has Placed compute the target rectangle and applies only what differs. A
 * dynamic property on each window records that a real frame has been seen, which ends the fitting
 * until the next show.
 */
#include "windowfit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace windowfit {

namespace {

// Unset, the property reads as false, so a window not met before counts as unframed.
const char* const kFramedProperty = "tarnwickFitWithFrame";

QMargins MarginsOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

const QScreen* ScreenFor(const QRect& frame)
{
    if (const QScreen* screen = QGuiApplication::screenAt(frame.center()))
        return screen;
    if (const QScreen* screen = QGuiApplication::screenAt(frame.topLeft()))
        return screen;
    const QScreen* nearest = QGuiApplication::primaryScreen();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        // Distance from the frame's left edge to the screen's span, 0 within it: for a span of 0
        // to 1919, -50 gives 50 and 2000 gives 81.
        const qint64 dx = std::max({area.left() - frame.left(), frame.left() - area.right(), 0});
        const qint64 dy = std::max({area.top() - frame.top(), frame.top() - area.bottom(), 0});
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

bool IsFittedKind(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

}  // namespace

QRect Placed(const QRect& client, const QMargins& frame, const QRect& available, bool resizable)
{
    QRect placed = client;
    if (resizable) {
        // No larger than the area the frame leaves.
        const QSize room = available.marginsRemoved(frame).size();
        // The lower bound of 1x1 keeps the size valid when the frame alone fills the area.
        placed.setSize(client.size().boundedTo(room).expandedTo(QSize(1, 1)));
    }
    QRect outer = placed.marginsAdded(frame);
    // For example, an outer right edge of 2003 against 1919 gives -84; an outer left edge of 96
    // allows down to -96, so -84 stands.
    QPoint shift;
    if (outer.right() > available.right())
        shift.rx() = available.right() - outer.right();
    if (outer.bottom() > available.bottom())
        shift.ry() = available.bottom() - outer.bottom();
    // Larger than the area: the title bar and the top left stay on it.
    shift.rx() = std::max(shift.x(), available.left() - outer.left());
    shift.ry() = std::max(shift.y(), available.top() - outer.top());
    placed.translate(shift);
    return placed;
}

QMargins FrameOf(const QWidget* window)
{
    const QMargins own = MarginsOf(window);
    // A visible window gets its own margins even when they are all zero; only one not yet visible
    // borrows another's.
    if (!own.isNull() || window->testAttribute(Qt::WA_WState_Visible))
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && IsFittedKind(other)
            && !(other->windowFlags() & Qt::FramelessWindowHint)) {
            const QMargins margins = MarginsOf(other);
            if (!margins.isNull())
                return margins;
        }
    }
    return own;
}

void Fit(QWidget* window)
{
    if (window->isMaximized() || window->isFullScreen() || window->isMinimized())
        return;
    const QMargins frame = FrameOf(window);
    const QRect client = window->geometry();
    const QScreen* screen = ScreenFor(client.marginsAdded(frame));
    if (!screen)
        return;
    const bool resizable = window->minimumSize() != window->maximumSize();
    const QRect placed = Placed(client, frame, screen->availableGeometry(), resizable);
    if (placed.size() != client.size())
        window->resize(placed.size());
    // pos() includes the frame and geometry() does not, so the window moves by the difference
    // rather than to the client position.
    if (placed.topLeft() != client.topLeft())
        window->move(window->pos() + (placed.topLeft() - client.topLeft()));
}

bool Fitter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (IsFittedKind(window) && window->isVisible()) {
            // Once fitted with the window manager's own frame, the window is the player's to move.
            if (type == QEvent::Show)
                window->setProperty(kFramedProperty, false);
            // The mark is set before the fit is queued, so the event that first reveals the frame
            // still gets its deferred fit, and later moves are left alone.
            if (!window->property(kFramedProperty).toBool()) {
                if (!MarginsOf(window).isNull())
                    window->setProperty(kFramedProperty, true);
                if (type == QEvent::Show)
                    Fit(window);
                // The frame comes with the window manager's answer, after this event.
                QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
                    if (w)
                        Fit(w);
                });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void FitEveryWindow()
{
    // The application object owns the filter, so it must exist before this call.
    qApp->installEventFilter(new Fitter(qApp));
}

}  // namespace windowfit
