#include "app/CommandLine.h"
#include "app/RingExport.h"
#include "app/Startup.h"
#include "platform/db/FileSizeSignal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>

int main(int argc, char** argv)
{
    // Before anything is written: under a file size limit the station must
    // see a write fault, not be killed.
    db::IgnoreFileSizeSignal();
    // Options that print and end need neither a display nor Qt.
    if (const auto status = HandleCommandLine(argc, argv))
        return *status;
    // The export is a command beside the windows: it needs no display.
    if (ringexport::Asked(argc, argv))
        return ringexport::Run(argc, argv);
    if (!CanShowWindows(argc, argv))
        return 1;
    // Lets the desktop match the windows with the menu's entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zc4160-station"));
    QApplication app(argc, argv);
    StartStation(app);
    RunStation(app);
}
