/*
 * Answers the command line first; otherwise builds the application and window, arranges orderly
 * quitting, and runs the event loop.
 */
#include "application.h"
#include "commandline.h"
#include "quitsignals.h"
#include "uTarnwick.h"

int main(int argc, char* argv[])
{
    if (const auto exitCode = AnswerCommandLine(argc, argv))
        return *exitCode;
    UseAccountHomeWhenUnset();
    TarnwickApplication app(argc, argv);
    TfrmTarnwick frmTarnwick;
    CloseOnQuitSignals(frmTarnwick);
    SetIconAfterFirstPaint(&frmTarnwick);
    frmTarnwick.show();
    return app.exec();
}
