#include "app/Startup.h"

#include "app/Pages.h"
#include "app/StationEnd.h"
#include "app/frmSplash.h"
#include "platform/db/DatabaseFile.h"
#include "platform/forms/Forms.h"
#include "app/ssqxChart.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QString>
#include <QtGui/qguiapplication_platform.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

Q_LOGGING_CATEGORY(lcStation, "zc4160.station")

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

// The display lost. Qt's platform plugins end the process themselves once
// the connection to the display breaks, with no signal, event or return
// from exec first: xcb calls exit(1) from its event dispatch on the window
// thread, once the X connection is in error; the Wayland plugin calls
// _exit. Each says so first, in a warning of the default category; the
// warning is only the moment, what tells the station its display is lost
// is the X connection's own error state (or, for Wayland, whose state Qt
// does not offer here, the plugin's text). The user's logging rules may
// turn the default category's warnings off, and Qt drops what they turn
// off before any handler sees it; so the station keeps those warnings
// coming to its handler whatever the rules, and the handler leaves out of
// the log those the rules turned off.
//
// On a broken X connection the handler does not end the station itself:
// lines logged inside a message handler come out without their category.
// It has the end run at the exit Qt calls next, as the first exit handler
// (registered last): before any of Qt's and the libraries' own clean-up.
// Wayland's _exit runs no exit handler, so there the handler ends it.
//
// Only on the window thread: the database's connections belong to it (Qt
// refuses them to another), and it would go on polling and recording
// meanwhile. A lost display told on another thread (Xlib's handler runs on
// whichever thread used the display) is left to the plugin's own end.
QtMessageHandler previousHandler = nullptr;
std::atomic<QLoggingCategory::CategoryFilter> previousFilter{nullptr};
std::thread::id windowThread;
xcb_connection_t* xConnection = nullptr;
// Whether the logging rules leave the default category's warnings on.
std::atomic<bool> defaultWarningsLogged{true};
std::atomic<bool> endAtExitArranged{false};

// The X connection's error (xcb's code); 0 while it holds, and where the
// windows are shown by no X server.
int XConnectionError()
{
    return xConnection ? xcb_connection_has_error(xConnection) : 0;
}

bool IsDefaultCategory(const char* name)
{
    return !name || std::strcmp(name, "default") == 0;
}

void KeepDefaultWarnings(QLoggingCategory* category)
{
    const QLoggingCategory::CategoryFilter rules = previousFilter;
    if (!rules)
        return;
    rules(category);
    if (IsDefaultCategory(category->categoryName())) {
        defaultWarningsLogged = category->isWarningEnabled();
        category->setEnabled(QtWarningMsg, true);
    }
}

bool TellsOfALostWaylandDisplay(const QString& message)
{
    for (const char* prefix : {"The Wayland connection broke", "The Wayland connection experienced a fatal error"})
        if (message.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

void EndAtExit(int status, void*)
{
    if (std::this_thread::get_id() != windowThread)
        return;
    qCWarning(lcStation, "the connection to the X server broke (error %d): the station ends", XConnectionError());
    EndStation(ProcessEnd::Status(status));
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt's line first, so that the log says why the station ended.
    if (type != QtWarningMsg || !IsDefaultCategory(context.category) || defaultWarningsLogged)
        previousHandler(type, context, message);
    if (std::this_thread::get_id() != windowThread)
        return;
    if (XConnectionError()) {
        if (!endAtExitArranged.exchange(true))
            ::on_exit(&EndAtExit, nullptr);
    } else if (TellsOfALostWaylandDisplay(message)) {
        EndStation(ProcessEnd::Status(1));
    }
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
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        xConnection = x11->connection();
    previousHandler = qInstallMessageHandler(&HandleMessage);
    // Qt runs a filter over every category as it is installed, before it
    // tells the filter it replaces; so it is installed twice, the second
    // time with the rules' own filter known.
    previousFilter = QLoggingCategory::installFilter(&KeepDefaultWarnings);
    QLoggingCategory::installFilter(&KeepDefaultWarnings);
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
