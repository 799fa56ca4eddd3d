#include "app/RingExport.h"
#include "app/Startup.h"
#include "platform/db/FileSizeSignal.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before anything is written: under a file size limit the station must
    // see a write fault, not be killed.
    db::IgnoreFileSizeSignal();
    // The export is a command beside the windows: it needs no display.
    if (ringexport::Asked(argc, argv))
        return ringexport::Run(argc, argv);
    if (!CanShowWindows(argc, argv))
        return 1;
    QApplication app(argc, argv);
    StartStation(app);
    RunStation(app);
}
