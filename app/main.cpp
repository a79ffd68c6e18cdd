#include "application.h"
#include "uTarnwick.h"

int main(int argc, char* argv[])
{
    TarnwickApplication app(argc, argv);
    TfrmTarnwick frmTarnwick;
    frmTarnwick.show();
    return app.exec();
}
