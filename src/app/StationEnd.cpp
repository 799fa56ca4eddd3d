#include "app/StationEnd.h"

#include "platform/db/DatabaseFile.h"
#include "platform/modbus/modbus_link.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

void EndStation(ProcessEnd how)
{
    // The ports first: their lines are given back at once, whatever the
    // database's close then waits for (a fold in flight, another program's
    // read on the file).
    modbus::CloseAllPorts();
    db::CloseAllConnections();
    std::fflush(nullptr);
    if (how.signal) {
        std::signal(how.signal, SIG_DFL);
        std::raise(how.signal);
    }
    std::_Exit(how.status);
}
