// A closed port's line is given back with the settings it had before the
// station opened it, whatever they were; and the close of every port at
// the station's end closes each open one as its own close does.

#include "db/LogCapture.h"
#include "modbus/LineAsFound.h"
#include "modbus/SimLine.h"

#include <functional>
#include <sys/file.h>

using testsupport::CallLog;
using testsupport::ReadLineSettings;
using testsupport::SameLineSettings;
using testsupport::SimLine;

namespace {

constexpr int kBaud38400 = 3;
constexpr int kBaud115200 = 5;
constexpr int kEven = 2;

// Sets the line behind device as another program would have left it.
void LeaveLineAs(const std::string& device, const std::function<void(termios&)>& change)
{
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    termios tio{};
    EXPECT_EQ(tcgetattr(fd, &tio), 0);
    change(tio);
    EXPECT_EQ(tcsetattr(fd, TCSANOW, &tio), 0) << std::strerror(errno);
    ::close(fd);
}

} // namespace

TEST(ModbusLineGivenBack, AsItWasFoundHoweverThePortIsClosed)
{
    const struct {
        const char* found;
        void (*change)(termios&);
    } lines[] = {
        {"as the simulator set it", [](termios&) {}},
        // As a station killed while it held the line leaves it; libmodbus's
        // own close would put back the line without the parity check, as it
        // read it after the station cleared it.
        {"with the input parity check on and no wait for input",
         [](termios& t) {
             t.c_iflag |= INPCK;
             t.c_cc[VMIN] = 0;
         }},
        {"cooked, echoing, at 9600 baud",
         [](termios& t) {
             t.c_lflag |= ICANON | ECHO;
             t.c_oflag |= OPOST;
             cfsetspeed(&t, B9600);
         }},
    };
    const struct {
        const char* how;
        void (*close)();
    } closes[] = {
        {"its close", [] { ClosePort_Modbus(1); }},
        {"the close of every port", [] { modbus::CloseAllPorts(); }},
        {"a second open at another rate, then its close",
         [] {
             EXPECT_EQ(OpenPort_Modbus(1, kBaud115200, kEven), 0);
             ClosePort_Modbus(1);
         }},
    };
    for (const auto& line : lines) {
        for (const auto& close : closes) {
            SCOPED_TRACE(std::string("found ") + line.found + ", given back by " + close.how);
            SimLine sim{1};
            ASSERT_TRUE(sim.started());
            LeaveLineAs(sim->linkPath(), line.change);
            const std::optional<termios> before = ReadLineSettings(sim->linkPath());
            ASSERT_TRUE(before);

            ASSERT_EQ(OpenPort_Modbus(1, kBaud38400, kEven), 0);
            const std::optional<termios> open = ReadLineSettings(sim->linkPath());
            ASSERT_TRUE(open);
            EXPECT_FALSE(SameLineSettings(*before, *open));   // the open set the line up

            close.close();
            const std::optional<termios> after = ReadLineSettings(sim->linkPath());
            ASSERT_TRUE(after);
            EXPECT_TRUE(SameLineSettings(*before, *after));
        }
    }
}

TEST(ModbusLineGivenBack, TheCloseOfEveryPortClosesEachOpenOneAsItsCloseDoes)
{
    SimLine first{1}, idle{2}, third{3};
    ASSERT_TRUE(first.started() && idle.started() && third.started());
    ASSERT_EQ(OpenPort_Modbus(1, kBaud38400, kEven), 0);
    ASSERT_EQ(OpenPort_Modbus(3, kBaud38400, kEven), 0);
    {
        CallLog calls;
        LogCapture log("zc4160.modbus");
        modbus::CloseAllPorts();
        ASSERT_EQ(calls.calls.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(calls.calls[k].call, modbus::Call::Close);
            EXPECT_EQ(calls.calls[k].result, modbus::kOk);
        }
        EXPECT_EQ(calls.calls[0].port, 1);
        EXPECT_EQ(calls.calls[1].port, 3);
        EXPECT_EQ(log.infos(), (QStringList{QStringLiteral("port 1 closed"), QStringLiteral("port 3 closed")}));
        EXPECT_TRUE(log.warnings().empty()) << log.warnings().join(u'\n').toStdString();
    }
    int32_t v = 0;
    EXPECT_EQ(Get_4X_DX(1, 1, 301, 1, &v), modbus::kPortNotOpen);
    EXPECT_EQ(Get_4X_DX(3, 1, 301, 1, &v), modbus::kPortNotOpen);
    // Their devices are free: nothing of the station holds their locks.
    for (SimLine* line : {&first, &third}) {
        const int fd = ::open((*line)->linkPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
        ::close(fd);
    }
    // With nothing open it closes nothing.
    CallLog none;
    modbus::CloseAllPorts();
    EXPECT_TRUE(none.calls.empty());
}
