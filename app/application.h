#pragma once

#include <QApplication>

class QWidget;

/// Names, icon and fonts every Tarnwick process shares; the game's main and
/// the tests both call it right after the application object is made. The
/// game leaves the icon out (@p withIcon false) and sets it with
/// SetIconAfterFirstPaint.
void ConfigureApplication(bool withIcon = true);

/// Sets the application's icon once @p window has painted for the first time:
/// it decodes two PNG images and hands the X server a quarter of a megabyte,
/// none of which the window needs to show. The icon keeps no decoded image:
/// a window that asks for it gets it read afresh.
void SetIconAfterFirstPaint(QWidget* window);

/// Started with no HOME (from `env -i` or a service), Qt takes "/" for the
/// home folder and the game's files would go there: the account's own home
/// folder is used instead. Call before the application object is made.
void UseAccountHomeWhenUnset();

/// Shows what went wrong in a message box; the game then goes on.
void ShowFailure(QWidget* parent, const QString& message);

/// The application object. An exception that escapes an event handler is
/// shown in a message box and the event loop goes on with the next event.
class TarnwickApplication : public QApplication {
public:
    TarnwickApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
