#include "application.h"
#include "quitsignals.h"
#include "uTarnwick.h"

int main(int argc, char* argv[])
{
    TarnwickApplication app(argc, argv);
    TfrmTarnwick frmTarnwick;
    CloseOnQuitSignals(frmTarnwick);
    frmTarnwick.show();
    return app.exec();
}
