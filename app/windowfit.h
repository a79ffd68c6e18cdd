#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

/// Keeps every window of the game whole on its screen, the frame the window
/// manager draws round it included.
namespace windowfit {

/// The client geometry a window of geometry @p client with @p frame margins
/// round it gets on @p available: kept where the whole frame fits, otherwise
/// moved just enough; larger than the area, a @p resizable window shrinks to
/// it, and any window keeps its frame's top left (its title bar) inside.
[[nodiscard]] QRect Placed(const QRect& client, const QMargins& frame, const QRect& available, bool resizable);

/// The frame round @p window: what the window manager reports once it has
/// framed the window; before that, the frame of another framed window of the
/// game, as the same window manager will draw one like it.
[[nodiscard]] QMargins FrameOf(const QWidget* window);

/// Places @p window by Placed on the screen it is on (its centre's, else the nearest).
void Fit(QWidget* window);

/// Fits every top-level window of the application as it is shown, and again
/// when the window manager's frame becomes known.
class Fitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Installs a Fitter on the application.
void FitEveryWindow();

}  // namespace windowfit
