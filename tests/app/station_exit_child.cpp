// The station's own main() (src/app/main.cpp, built into this child as it
// is), with a script of an operator on top, hooked in as the application
// starts: once the overview shows, "打开"; once the poll has read the
// controller and the recorder has had time to store rows, Esc on the
// overview. Prints "esc" before the key, "atexit" should the normal exit
// handlers run, and, for every port close, "close N" and then
// "connections open: M", M the database connections open as the port
// closed.
//
//   station_exit_child [wait | quit | say TEXT]
//     With "wait", no Esc: it prints "ready" instead and runs on, for the
//     test to end it from outside (a signal, its display taken away), or
//     by itself after 20 s. With "quit", it prints "quit" instead and
//     quits the event loop with code 7. With "say", it warns of a
//     Wayland connection broken from a thread of its own, prints "said on a
//     thread", then warns TEXT on the window thread and runs on.

#include "app/ssqx.h"
#include "device/Met1.h"
#include "platform/forms/Forms.h"
#include "platform/modbus/modbus_link.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

int OpenConnections()
{
    int open = 0;
    for (const QString& name : QSqlDatabase::connectionNames())
        open += QSqlDatabase::database(name, false).isOpen();
    return open;
}

void RunScript()
{
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    const QString said = arguments.value(2);
    QElapsedTimer sinceStart, sinceOpen;
    sinceStart.start();
    auto* script = new QTimer(qApp);
    script->setInterval(100);
    QObject::connect(script, &QTimer::timeout, [=, phase = 0]() mutable {
        if (phase == 0) {
            if (forms::IsLoaded<ssqx>() && forms::Instance<ssqx>().isVisible()) {
                forms::Instance<ssqx>().Command9->click();
                sinceOpen.start();
                phase = 1;
            } else if (sinceStart.elapsed() > 20000) {
                std::printf("no overview\n");
                std::_Exit(4);
            }
        } else if (phase == 1) {
            const bool polled = StatusValues[0] == 123.0f && sinceOpen.elapsed() > 2500;
            if (polled && mode == QLatin1String("wait")) {
                std::printf("ready\n");
                std::fflush(stdout);
                phase = 3;
                sinceOpen.restart();
            } else if (polled && mode == QLatin1String("quit")) {
                std::printf("quit\n");
                std::fflush(stdout);
                phase = 2;
                sinceOpen.restart();
                QCoreApplication::exit(7);
            } else if (polled && mode == QLatin1String("say") && !said.isEmpty()) {
                std::thread([] {
                    qWarning("The Wayland connection broke. Did the Wayland compositor die?");
                }).join();
                std::printf("said on a thread\n");
                std::fflush(stdout);
                phase = 2;
                sinceOpen.restart();
                qWarning("%s", qUtf8Printable(said));
            } else if (polled) {
                ssqx& w = forms::Instance<ssqx>();
                QWidget* focus = QApplication::focusWidget();
                QWidget* target = focus && focus->window() == &w ? focus : &w;
                std::printf("esc\n");
                std::fflush(stdout);
                phase = 2;
                sinceOpen.restart();
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &esc);
            } else if (sinceOpen.elapsed() > 20000) {
                std::printf("no poll\n");
                std::_Exit(5);
            }
        } else if (sinceOpen.elapsed() > (phase == 3 ? 20000 : 2000)) {
            std::printf("still running\n");
            std::_Exit(3);
        }
    });
    script->start();
}

// Called as the application is constructed, before main() goes on to start
// the station; the script begins once the event loop runs.
void HookTheScript()
{
    modbus::SetCallObserver([](const modbus::CallRecord& r) {
        if (r.call == modbus::Call::Close) {
            std::printf("close %d\nconnections open: %d\n", r.port, OpenConnections());
            std::fflush(stdout);
        }
    });
    std::atexit([] {
        std::printf("atexit\n");
        std::fflush(stdout);
    });
    QMetaObject::invokeMethod(qApp, &RunScript, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(HookTheScript)
