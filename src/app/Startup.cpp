#include "app/Startup.h"

#include "app/Pages.h"
#include "app/StationEnd.h"
#include "app/frmSplash.h"
#include "platform/db/DatabaseFile.h"
#include "platform/forms/Forms.h"
#include "app/ssqxChart.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end of the pipe that carries an ending signal to the event
// loop; a signal handler may do no more than write to it.
int endSignalPipe = -1;

void OnEndSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(endSignalPipe, &byte, 1);
    errno = saved;
}

// The display lost: Qt's platform plugins end the process themselves once
// the connection to the display breaks. xcb calls exit(1) from its event
// dispatch, Xlib's handler of a broken connection does the same, and the
// Wayland plugin calls _exit; none of them gives the station a signal,
// an event or a return from exec. Exit handlers run for the first two
// only, and ours would run after those Qt registers later, as it needs
// them (its D-Bus thread's, for one), with Qt already taken apart under
// it. What each plugin does first is to say so in a message of its own
// text; so the station ends there, in the message handler, as "退出" ends
// it, with the status Qt would have given. Only on the window thread: the
// database's connections belong to it (Qt refuses them to another), and
// it would go on polling and recording meanwhile. A lost display told on
// another thread (Xlib's handler runs on whichever thread used the
// display) is left to the plugin's own end.
QtMessageHandler previousHandler = nullptr;
std::thread::id windowThread;

bool TellsOfALostDisplay(const QString& message)
{
    for (const char* prefix : {"The X11 connection broke", "The Wayland connection broke",
                               "The Wayland connection experienced a fatal error"})
        if (message.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt's line first, so that the log says why the station ended.
    previousHandler(type, context, message);
    if (std::this_thread::get_id() == windowThread && TellsOfALostDisplay(message))
        EndStation(ProcessEnd::Status(1));
}

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

void EndOnSignals(QApplication& app)
{
    int fds[2];
    if (endSignalPipe >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    endSignalPipe = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, [fd = fds[0]] {
        unsigned char signal = 0;
        if (::read(fd, &signal, 1) == 1)
            EndStation(ProcessEnd::BySignal(signal));
    });
    // A log-out (SIGHUP), a shut-down (SIGTERM) or Ctrl+C (SIGINT) would
    // otherwise end the station in the middle of whatever it was doing. A
    // signal ignored at start stays ignored: the station was started to
    // outlive it (nohup, a background job).
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction was {};
        if (::sigaction(signal, nullptr, &was) != 0 || was.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = &OnEndSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        ::sigaction(signal, &handler, nullptr);
    }
}

void EndOnLostDisplay()
{
    if (previousHandler)
        return;
    windowThread = std::this_thread::get_id();
    previousHandler = qInstallMessageHandler(&HandleMessage);
}

bool CanShowWindows(int argc, char** argv)
{
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--", 2) == 0)
            ++arg;   // Qt takes its options with one dash or two
        if (std::strcmp(arg, "-platform") == 0 && i + 1 < argc)
            return true;
    }
    std::fprintf(stderr, "zc4160-station needs a desktop session: neither DISPLAY nor "
                         "WAYLAND_DISPLAY is set\n");
    return false;
}

void PrepareStation(QApplication& app)
{
    forms::SetUpStation(app);
    db::InstallIfMissing();
    InstallHomeWindow();
    chart::InstallOverviewChart();
}

void StartStation(QApplication& app)
{
    EndOnSignals(app);
    EndOnLostDisplay();
    PrepareStation(app);
    forms::Instance<frmSplash>().show();
}

void RunStation(QApplication& app)
{
    // Nothing of the station quits the event loop ("退出" ends the process
    // from within it), but should the loop return all the same, its code
    // ends the station as "退出" does, before QApplication's destructor
    // and the libraries' own clean-up begin.
    EndStation(ProcessEnd::Status(app.exec()));
}
