// "退出", Esc, the ending signals, the display taken away and the event
// loop's return: the station ends at once, leaving the poll and the
// recorder as they were (on "退出" the overview closes its database and
// unloads first); only the end itself closes the ports and then the
// database, and each line is given back as the station found it.

#include "OverviewFixture.h"

#include "db/FileAlone.h"
#include "db/TempDatabase.h"
#include "modbus/LineAsFound.h"
#include "trend/RecorderShared.h"
#include "app/ssqxChart.h"

#include <QKeyEvent>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// What the station looked like when the end came.
struct AtTheEnd {
    int ends = 0;
    bool overviewLoaded = true;
    bool overviewVisible = true;
    bool curveOpen = true;
    bool connection = true;
    bool pollRunning = false;
    size_t portCloses = 0;
};

class ExitTest : public testsupport::OverviewFixture {
protected:
    void SetUp() override
    {
        OverviewFixture::SetUp();
        savedEnd = ssqx::EndProcess();
        ssqx::EndProcess() = [this] {
            ++end.ends;
            end.overviewLoaded = forms::IsLoaded<ssqx>();
            end.overviewVisible = window->isVisible();   // deleted later, not yet
            end.curveOpen = CurveOpen;
            end.connection = QSqlDatabase::contains(ssqx::kConnection);
            end.pollRunning = Met1::instance().Timer1.isActive();
            end.portCloses = calls.count(modbus::Call::Close);
        };
    }
    void TearDown() override
    {
        ssqx::EndProcess() = savedEnd;
        OverviewFixture::TearDown();
    }
    // The chart's hooks as the station installs them, on a fresh overview.
    void LoadWithTheChart()
    {
        window->CloseGuard = false;
        window->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        chart::InstallOverviewChart();
        window = &forms::Instance<ssqx>();
    }
    std::function<void()> savedEnd;
    AtTheEnd end;
    testsupport::CallLog calls;
};

void ExpectEndedAsDesigned(const AtTheEnd& end)
{
    EXPECT_EQ(end.ends, 1);
    EXPECT_FALSE(end.overviewLoaded);
    EXPECT_FALSE(end.overviewVisible);
    EXPECT_FALSE(end.curveOpen);
    EXPECT_FALSE(end.connection);
    EXPECT_TRUE(end.pollRunning);      // no other window's unload ran
    // Nothing before the end closes the port; the end itself does, which
    // the tests of the station in a process of its own below see.
    EXPECT_EQ(end.portCloses, 0u);
}

TEST_F(ExitTest, ExitButtonLeavesThePortAndThePollToTheEnd)
{
    testsupport::SimLine line{1};
    ASSERT_TRUE(line.started());
    LoadWithTheChart();
    window->show();
    window->Command9->click();
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return line->requests().size() >= 3; }, 10000));
    window->Command1->click();
    ExpectEndedAsDesigned(end);
}

// Esc reaches "退出" through the chart's key handler, whichever control has
// the focus.
TEST_F(ExitTest, EscEndsAsExitDoes)
{
    LoadWithTheChart();
    SwitchLivePoll(true);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    window->Text1[301]->setFocus();
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && focus->window() == window ? focus : window;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &esc);
    ExpectEndedAsDesigned(end);
}

// The close box is refused, again and again, and "退出" still leaves.
TEST_F(ExitTest, CloseBoxIsRefusedAndExitStillLeaves)
{
    SwitchLivePoll(true);
    window->show();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(window->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(forms::IsLoaded<ssqx>());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->CloseGuard);
    }
    EXPECT_EQ(end.ends, 0);
    window->Command1->click();
    ExpectEndedAsDesigned(end);
}

// The test's environment with the windows offscreen.
QProcessEnvironment Offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The station as its main() starts and runs it, in a process of its own,
// in the environment env (ZC4160_DB and ZC4160_PORT1 are the test's). A
// signal ignoredAtStart (not 0) is ignored in it from its start, as nohup
// leaves SIGHUP.
void StartStationChild(QProcess& child, const QStringList& arguments,
                       const QProcessEnvironment& env = Offscreen(), int ignoredAtStart = 0)
{
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setProcessEnvironment(env);
    if (ignoredAtStart)
        child.setChildProcessModifier([ignoredAtStart] { ::signal(ignoredAtStart, SIG_IGN); });
    child.start(QStringLiteral(STATION_EXIT_CHILD), arguments);
}

// Reads the child's output into out until it says line (or ends, or a
// minute has passed); whether it said it.
bool AwaitLine(QProcess& child, QByteArray& out, const char* line)
{
    QElapsedTimer waited;
    waited.start();
    while (!out.contains(line) && child.state() == QProcess::Running && waited.elapsed() < 60000) {
        child.waitForReadyRead(1000);
        out += child.readAllStandardOutput();
    }
    out += child.readAllStandardOutput();
    return out.contains(line);
}

// The station's port was closed once, at its end ("close N" from the call
// observer), before the database was ("connections open: M" then, M not 0:
// whatever the database's close waits for, the line is given back first);
// and what an operator then finds on the line: the settings it had before
// the station opened it, and another Modbus program's open with even
// parity that reads the controller (PV, register 1, holds 123).
void ExpectThePortGivenBack(const QByteArray& out, testsupport::SimLine& line, const termios& before)
{
    EXPECT_EQ(out.count("close "), 1);
    const QByteArray closed = "close 1\nconnections open: ";
    const qsizetype at = out.indexOf(closed);
    ASSERT_GE(at, 0);
    EXPECT_GT(std::atoi(out.constData() + at + closed.size()), 0);
    const std::optional<termios> after = testsupport::ReadLineSettings(line->linkPath());
    ASSERT_TRUE(after);
    EXPECT_TRUE(testsupport::SameLineSettings(before, *after));
    EXPECT_EQ(testsupport::PlainMasterReads(line->linkPath(), 1), "123");
}

// The database closed at the end: nothing of it left in a journal beside
// it, the file alone sound and holding the rows the recorder stored, the
// last with the controller's PV (123).
void ExpectTheDatabaseClosedAndWhole(const TempDatabase& database)
{
    EXPECT_FALSE(QFileInfo::exists(database.path() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(database.path() + QStringLiteral("-shm")));
    FileAlone alone(database.path());
    ASSERT_TRUE(alone.copied());
    EXPECT_EQ(alone.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    const int rows = alone.count("pv_data");
    EXPECT_GE(rows, 2);
    EXPECT_EQ(alone.scalar(QStringLiteral("select ShortHead from sl_void")).toInt(), rows);
    EXPECT_EQ(alone.scalar(QStringLiteral("select ShortPv0 from pv_data where w_id = %1").arg(rows)).toDouble(),
              123.0);
}

// What a station in a process of its own is started beside: a simulated
// controller on port 1 whose PV (register 1) holds 123, a fresh database,
// and the line's settings as the station will find them.
struct StationBench {
    StationBench()
    {
        database.outside().close();
        if (!line.started())
            return;
        line->setReg(1, 123);
        lineBefore = testsupport::ReadLineSettings(line->linkPath());
    }
    ::testing::AssertionResult Ready() const
    {
        if (!line.started())
            return ::testing::AssertionFailure() << "the simulator did not start";
        if (!lineBefore)
            return ::testing::AssertionFailure() << "the line's settings cannot be read";
        return ::testing::AssertionSuccess();
    }
    // The station has set the line up: what is checked at the end was
    // changed.
    void ExpectTheLineTaken()
    {
        const std::optional<termios> open = testsupport::ReadLineSettings(line->linkPath());
        ASSERT_TRUE(open);
        EXPECT_FALSE(testsupport::SameLineSettings(*lineBefore, *open));
    }
    // An orderly end, as the child's output out shows it: no exit handler
    // run, the poll not left running, the port given back and the database
    // closed and whole.
    void ExpectAnOrderlyEnd(const QByteArray& out)
    {
        EXPECT_FALSE(out.contains("atexit"));
        EXPECT_FALSE(out.contains("still running"));
        ExpectThePortGivenBack(out, line, *lineBefore);
        ExpectTheDatabaseClosedAndWhole(database);
    }

    testsupport::SimLine line{1};
    TempDatabase database;
    std::optional<termios> lineBefore;
};

// The station itself, started as its main() starts it, opened on a
// simulated controller and ended with Esc: the process ends at once with
// no exit handler run, its port closed and the line given back as it was
// found, and the database holds the rows the recorder committed, sound.
TEST(StationExit, EscEndsTheProcessAndLeavesTheDatabaseSound)
{
    StationBench bench;
    ASSERT_TRUE(bench.Ready());
    QProcess child;
    StartStationChild(child, {});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    SCOPED_TRACE(out.toStdString() + child.readAllStandardError().toStdString());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(out.contains("esc\n"));
    bench.ExpectAnOrderlyEnd(out);
}

// A log-out, a shut-down or Ctrl+C ends the station as "退出" does: the
// port closed and its line given back as it was found, the database
// closed, nothing of it in a journal, the rows stored in the file alone; no
// exit handler run. The station ends by the signal, as it would have
// without handling it. A signal ignored when the station started (nohup, a
// background job) stays ignored: the station outlives it, and still polls,
// until another signal ends it.
TEST(StationExit, ASignalEndsTheStationWithItsDatabaseClosed)
{
    const struct {
        int ignoredAtStart;   // 0: none; else sent first, and must not end it
        int ending;
    } cases[] = {{0, SIGTERM}, {0, SIGHUP}, {0, SIGINT}, {SIGHUP, SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ignoredAtStart ? strsignal(c.ignoredAtStart) : "nothing")
                     + " ignored at start, ended by " + strsignal(c.ending));
        // A line and a database of its own for each case.
        StationBench bench;
        ASSERT_TRUE(bench.Ready());
        QProcess child;
        StartStationChild(child, {QStringLiteral("wait")}, Offscreen(), c.ignoredAtStart);
        ASSERT_TRUE(child.waitForStarted(10000));
        const pid_t pid = static_cast<pid_t>(child.processId());
        QByteArray out;
        ASSERT_TRUE(AwaitLine(child, out, "ready\n")) << out.toStdString() << child.readAllStandardError().toStdString();
        bench.ExpectTheLineTaken();
        if (c.ignoredAtStart) {
            ASSERT_EQ(::kill(pid, c.ignoredAtStart), 0);
            EXPECT_FALSE(child.waitForFinished(1500));
            ASSERT_EQ(child.state(), QProcess::Running)
                << out.toStdString() << child.readAllStandardError().toStdString();
            const size_t polled = bench.line->requests().size();
            EXPECT_TRUE(testsupport::RunEventsUntil([&] { return bench.line->requests().size() > polled; }, 20000));
        }
        ASSERT_EQ(::kill(pid, c.ending), 0);
        ASSERT_TRUE(child.waitForFinished(30000));
        out += child.readAllStandardOutput();
        SCOPED_TRACE(out.toStdString() + child.readAllStandardError().toStdString());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(child.exitCode(), c.ending);   // the signal that ended it
        bench.ExpectAnOrderlyEnd(out);
    }
}

// An X server of the test's own, on a display number it picks itself
// (-displayfd: the first free one, told on its standard output once it
// takes connections).
class XServer {
public:
    XServer()
    {
        program_ = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program_.isEmpty())
            return;
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start(program_, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                 QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                 QStringLiteral("1280x1024x24")});
        QElapsedTimer waited;
        waited.start();
        while (!out_.contains('\n') && server_.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
            server_.waitForReadyRead(1000);
            out_ += server_.readAllStandardOutput();
        }
        bool number = false;
        const int display = out_.trimmed().toInt(&number);
        if (out_.contains('\n') && number)
            display_ = QStringLiteral(":%1").arg(display);
    }
    ~XServer() { End(); }
    // ":N", or empty where the server did not start; then why().
    const QString& display() const { return display_; }
    std::string why()
    {
        return "Xvfb did not start: " + out_.toStdString() + server_.readAllStandardError().toStdString();
    }
    // Ended as a session's end ends it: SIGTERM.
    bool End()
    {
        if (server_.state() == QProcess::NotRunning)
            return true;
        server_.terminate();
        return server_.waitForFinished(30000);
    }

private:
    QString program_;
    QProcess server_;
    QByteArray out_;
    QString display_;
};

// The display taken away under the running station (its X server ended, as
// at a log-out from an X11 desktop) ends it as "退出" does, whatever the
// logging rules, which may turn off every line, Qt's own included: the port
// closed and its line given back as it was found, the database closed with
// no journal beside it, no exit handler run; and the status Qt gives a lost
// display, 1. What the rules leave on is logged with its category, as
// every other line of the station is, the end's too.
TEST(StationExit, TheDisplayTakenAwayEndsTheStationWithItsPortAndDatabaseClosed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (package xvfb, see scripts/deps.sh)";
    const struct {
        const char* how;
        const char* rulesVariable;   // QT_LOGGING_RULES, unset for nullptr
        const char* rulesFile;       // the user's qtlogging.ini, none for nullptr
        bool qtLogs;                 // Qt's warning of the broken connection
        bool stationLogs;            // the station's lines
    } cases[] = {
        {"no rules", nullptr, nullptr, true, true},
        {"every category off", "*=false", nullptr, false, false},
        {"the default category's warnings off in the user's file", nullptr, "[Rules]\ndefault.warning=false\n",
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        XServer x;
        ASSERT_FALSE(x.display().isEmpty()) << x.why();
        StationBench bench;
        ASSERT_TRUE(bench.Ready());

        // The user's configuration folder, with the rules file or none.
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        if (c.rulesFile) {
            ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("QtProject")));
            QFile file(config.filePath(QStringLiteral("QtProject/qtlogging.ini")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.rulesFile);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), x.display());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.remove(QStringLiteral("QT_LOGGING_CONF"));
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (c.rulesVariable)
            env.insert(QStringLiteral("QT_LOGGING_RULES"), QLatin1String(c.rulesVariable));
        QProcess child;
        StartStationChild(child, {QStringLiteral("wait")}, env);
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        ASSERT_TRUE(AwaitLine(child, out, "ready\n")) << out.toStdString() << child.readAllStandardError().toStdString();
        bench.ExpectTheLineTaken();

        ASSERT_TRUE(x.End());
        ASSERT_TRUE(child.waitForFinished(30000));
        out += child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        SCOPED_TRACE(out.toStdString() + err.toStdString());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 1);
        bench.ExpectAnOrderlyEnd(out);
        EXPECT_EQ(err.contains("The X11 connection broke"), c.qtLogs);
        EXPECT_EQ(err.contains("zc4160.station: the connection to the X server broke"), c.stationLogs);
        // The end's own line, with its category: a line logged from within
        // a message handler would come out without it.
        EXPECT_EQ(err.contains("zc4160.modbus: port 1 closed"), c.stationLogs);
        EXPECT_FALSE(err.startsWith("port 1 closed") || err.contains("\nport 1 closed"));
    }
}

// A Wayland compositor that goes away is told in either of two lines, and
// ends the station as an X server's end does, whatever the logging rules;
// a broken connection told on another thread than the window's does not
// end it.
TEST(StationExit, ALostDisplayToldOnTheWindowThreadEndsTheStation)
{
    const struct {
        const char* told;
        const char* rules;   // QT_LOGGING_RULES, unset for nullptr
    } cases[] = {
        {"The Wayland connection broke. Did the Wayland compositor die?", nullptr},
        {"The Wayland connection experienced a fatal error: Broken pipe", nullptr},
        {"The Wayland connection broke. Did the Wayland compositor die?", "*=false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.told) + ", rules " + (c.rules ? c.rules : "none"));
        StationBench bench;
        ASSERT_TRUE(bench.Ready());
        QProcessEnvironment env = Offscreen();
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (c.rules)
            env.insert(QStringLiteral("QT_LOGGING_RULES"), QLatin1String(c.rules));
        QProcess child;
        StartStationChild(child, {QStringLiteral("say"), QLatin1String(c.told)}, env);
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        SCOPED_TRACE(out.toStdString() + err.toStdString());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 1);
        EXPECT_TRUE(out.contains("said on a thread\n"));
        EXPECT_EQ(err.contains(c.told), !c.rules);
        bench.ExpectAnOrderlyEnd(out);
    }
}

// Nothing of the station quits its event loop; should it return all the
// same, the station ends as "退出" does, with the loop's code.
TEST(StationExit, TheEventLoopsReturnEndsTheStationWithItsCode)
{
    StationBench bench;
    ASSERT_TRUE(bench.Ready());
    QProcess child;
    StartStationChild(child, {QStringLiteral("quit")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    SCOPED_TRACE(out.toStdString() + child.readAllStandardError().toStdString());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 7);
    EXPECT_TRUE(out.contains("quit\n"));
    bench.ExpectAnOrderlyEnd(out);
}

} // namespace
