#pragma once

#include <QApplication>
#include <QStringList>

class QWidget;

/// Names, icon and fonts every Tarnwick process shares; the game's main and
/// the tests both call it right after the application object is made. The
/// game leaves the icon out (@p withIcon false) and sets it with
/// SetIconAfterFirstPaint.
void ConfigureApplication(bool withIcon = true);

/// Sets the application's icon once @p window has painted for the first time:
/// reading it loads every image-format plugin Qt has (JPEG's library too) and
/// hands the X server a quarter of a megabyte, none of which the window needs
/// to show.
void SetIconAfterFirstPaint(QWidget* window);

/// Started with no HOME (from `env -i` or a service), Qt takes "/" for the
/// home folder and the game's files would go there: the account's own home
/// folder is used instead. Call before the application object is made.
void UseAccountHomeWhenUnset();

/// Where the game looks for one of its modules (@p file, such as
/// "tarnwick-speakers.so"), in order: beside the executable (a build tree),
/// where it is installed, and beside the program's folder for a package built
/// for another prefix than it was configured with.
[[nodiscard]] QStringList ModuleSearchPaths(const QString& file);

/// What each of the game's modules exports: a function that answers the
/// version of Tarnwick it was built with (TARNWICK_VERSION).
inline constexpr char kModuleVersionSymbol[] = "tarnwick_module_version";

/// @p symbol of the first of @p paths that loads and is one of this very
/// version's modules (the module stays loaded); null when none is. A module
/// left from another release may lay out what it shares with the game
/// differently, and calling it would crash the game. @p tried, when given,
/// gets each path passed over, with why when a file is there.
[[nodiscard]] QFunctionPointer LoadOwnModule(const QStringList& paths, const char* symbol,
                                             QStringList* tried = nullptr);

/// Shows what went wrong in a message box; the game then goes on.
void ShowFailure(QWidget* parent, const QString& message);

/// The application object. An exception that escapes an event handler is
/// shown in a message box and the event loop goes on with the next event.
class TarnwickApplication : public QApplication {
public:
    TarnwickApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
