// The honest floor for the game's start-up: the game's own main-window design
// (app/uTarnwick.ui, built by uic), its grid a plain widget, the design's faces
// substituted and fitted as the game does, and no game logic at all. What the
// game's start costs above this is the game's own.
#include "designfonts.h"
#include "ui_uTarnwick.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    RegisterFontSubstitutes();
    QWidget window;
    Ui::TfrmTarnwick ui;
    ui.setupUi(&window);
    ApplyDesignFonts(&window);
    window.show();
    return app.exec();
}
