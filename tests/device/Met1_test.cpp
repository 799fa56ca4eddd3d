#include "device/DeviceFixture.h"

#include "db/LogCapture.h"

#include <QTimer>

#include <algorithm>
#include <set>
#include <string>

using zc4160sim::Fault;
using zc4160sim::Request;

namespace {

const std::vector<Request> kOneTick = {{1, 3, 0, 64}, {1, 3, 64, 16}, {1, 3, 300, 32}};

using LivePoll = testsupport::LinkTest;

} // namespace

TEST_F(LivePoll, OneTickIsThreeBlockReads)
{
    const testsupport::ChecksOnCalls checks;
    Met1::instance().LivePoll();
    EXPECT_EQ(line->requests(), kOneTick);
}

TEST_F(LivePoll, ScalesTheTenthRegistersAndStoresTheOthersAsRead)
{
    const testsupport::ChecksOnCalls checks;
    const std::set<int> tenths = {2, 13, 14, 15, 62, 64, 65, 67, 70, 71, 75, 76};
    for (int r = 1; r <= 80; ++r)
        line->setReg(r, r * 37 - 900);   // negative and positive values
    for (int r = 301; r <= 332; ++r)
        line->setReg(r, (r - 300) * 41 - 600);
    Met1::instance().LivePoll();
    for (int r = 1; r <= 80; ++r) {
        const int raw = r * 37 - 900;
        EXPECT_EQ(StatusValues[size_t(r - 1)], tenths.count(r) ? float(raw / 10.0) : float(raw)) << r;
    }
    for (int r = 301; r <= 332; ++r) {
        const int raw = (r - 300) * 41 - 600;
        EXPECT_EQ(CommandValues[size_t(r - 301)], r == 301 ? float(raw / 10.0) : float(raw)) << r;
    }
    for (size_t i = 80; i < StatusValues.size(); ++i)
        EXPECT_EQ(StatusValues[i], 0.0f);
    for (size_t j = 32; j < CommandValues.size(); ++j)
        EXPECT_EQ(CommandValues[j], 0.0f);
}

TEST_F(LivePoll, EdgeRowsOfTheScalingTable)
{
    const testsupport::ChecksOnCalls checks;
    const struct { int reg; int raw; float value; } rows[] = {
        {2, 456, 45.6f}, {1, 456, 456.0f}, {301, 505, 50.5f}, {302, 1000, 1000.0f},
        {1, -25, -25.0f}, {2, -25, -2.5f}, {303, -32768, -32768.0f}, {76, 32767, 3276.7f},
    };
    for (const auto& row : rows) {
        line->setReg(row.reg, row.raw);
        Met1::instance().LivePoll();
        const float got = row.reg >= 301 ? CommandValues[size_t(row.reg - 301)]
                                         : StatusValues[size_t(row.reg - 1)];
        EXPECT_EQ(got, row.value) << row.reg << " " << row.raw;
    }
}

TEST_F(LivePoll, ATickFallingDueInsideAYieldIsSkipped)
{
    int during = 0;
    QTimer::singleShot(0, [&] {
        ++during;
        Met1::instance().Timer1_Timer();   // falls due while the tick yields
    });
    Met1::instance().Timer1_Timer();
    EXPECT_EQ(during, 1);
    EXPECT_EQ(Met1::instance().SkippedTicks, 1);
    EXPECT_EQ(line->requests(), kOneTick);
}

TEST_F(LivePoll, ASilentControllerNeverMakesTicksNestOrCallsOverlap)
{
    // At 9600 baud a silent tick takes three timeouts of 253 ms, longer than
    // the 500 ms interval, so ticks fall due inside its yields.
    ASSERT_EQ(OpenLink({"1", "1: 9600 BPS", {false, false, true}, "1"}), 0);
    line->setFault(Fault::NoAnswer);
    SwitchLivePoll(true);
    testsupport::RunEventsUntil([&] { return line->requests().size() >= 9; }, 15000);
    SwitchLivePoll(false);
    testsupport::RunEventsUntil([] { return false; }, 100);   // a tick under way ends
    const auto frames = line->requests();
    ASSERT_GE(frames.size(), 9u);
    for (size_t i = 0; i + 1 < frames.size(); ++i)
        EXPECT_EQ(frames[i], kOneTick[i % 3]) << i;   // whole ticks, one after another
}

TEST_F(LivePoll, AWriteDuringAYieldGoesOutBetweenTwoReads)
{
    const testsupport::ChecksOnCalls checks;
    QTimer::singleShot(0, [] { WriteRegister(309, 1, WriteRule::NoAnswer); });
    Met1::instance().LivePoll();
    const std::vector<Request> expected = {kOneTick[0], {1, 6, 308, 1}, kOneTick[1], kOneTick[2]};
    EXPECT_EQ(line->requests(), expected);
    EXPECT_EQ(CommandValues[8], 1.0f);   // the controller echoes the command at once
}

TEST_F(LivePoll, CommandsActOnTheStatusBlock)
{
    const testsupport::ChecksOnCalls checks;
    line->setProcessRunning(true);
    WriteRegister(309, 1, WriteRule::NoAnswer);   // manual
    WriteRegister(321, 1, WriteRule::NoAnswer);   // force DO5
    WriteRegister(305, 2, WriteRule::NoAnswer);   // program paused
    Met1::instance().LivePoll();
    EXPECT_EQ(StatusValues[8], 1.0f);     // register 9: "手动"
    EXPECT_EQ(CommandValues[8], 1.0f);    // register 309
    EXPECT_EQ(StatusValues[44], 1.0f);    // register 45: DO5 closed
    EXPECT_EQ(StatusValues[16], 2.0f);    // register 17: paused
}

TEST_F(LivePoll, TablesFreezeAfterCloseAndReadsOnAClosedPortChangeNothing)
{
    const testsupport::ChecksOnCalls checks;
    line->setReg(1, 111);
    line->setReg(301, 222);
    SwitchLivePoll(true);
    ASSERT_TRUE(testsupport::RunEventsUntil([] { return StatusValues[0] == 111.0f; }, 5000));

    // Switched off with the port still open (as a transfer of another
    // window does): no tick comes, the tables hold the last one's values.
    SwitchLivePoll(false);
    testsupport::RunEventsUntil([] { return false; }, 100);   // a tick under way ends
    line->clearRequests();
    line->setReg(1, 333);
    testsupport::RunEventsUntil([] { return false; }, 1200);
    EXPECT_TRUE(line->requests().empty());
    EXPECT_EQ(StatusValues[0], 111.0f);
    EXPECT_EQ(CommandValues[0], 22.2f);

    SwitchLivePoll(true);
    CloseLink();
    EXPECT_FALSE(Met1::instance().Timer1.isActive());
    line->setReg(1, 999);
    line->setReg(301, 999);
    Met1::instance().LivePoll();   // a tick reaching a closed port
    EXPECT_EQ(StatusValues[0], 111.0f);
    EXPECT_EQ(CommandValues[0], 22.2f);
}

TEST_F(LivePoll, AFailedReadPublishesWhatTheBufferHeld)
{
    const testsupport::ChecksOnCalls checks;
    line->setReg(65, 65);
    Met1::instance().LivePoll();
    line->setReg(65, 650);
    {
        const testsupport::FailingOnPurpose damaged;
        line->setFault(Fault::DamagedCrc);
        Met1::instance().LivePoll();
    }
    EXPECT_EQ(StatusValues[64], 6.5f);
    line->setFault(Fault::None);
    Met1::instance().LivePoll();
    EXPECT_EQ(StatusValues[64], 65.0f);
}

// A real serial line hands an answer over one character at a time: when a
// read has seen enough of a garbled answer to fail it, the rest is still
// coming, and must not be taken for the answer to the next read.
TEST_F(LivePoll, AfterAGarbageBurstEveryTickReadsAllThreeBlocks)
{
    const struct { const char* baudText; int baud; int16_t pv; } rates[] = {
        {"3: 38400 BPS", 38400, 384}, {"1: 9600 BPS", 9600, 96},
    };
    for (const auto& r : rates) {
        SCOPED_TRACE(r.baud);
        // A read after the burst that failed because the simulator's thread
        // was late to answer it, on a loaded machine, proves nothing either
        // way: the line tells it, and the test runs again (RunAgain.h). The
        // reads inside the burst fail by design, and a late answer among
        // them excuses nothing after it.
        ASSERT_EQ(OpenLink({"1 ", r.baudText, {false, false, true}, "1 "}), 0);
        line->setPacing(r.baud);
        testsupport::CallLog log;
        LogCapture faults("zc4160.modbus");
        auto ticksBegun = [&] {
            return std::count_if(log.calls.begin(), log.calls.end(), [](const auto& c) {
                return c.call == modbus::Call::Read && c.reg == 1;
            });
        };

        // The poll on its own timer, as the station runs it; the checks run
        // between two ticks.
        {
            testsupport::FailingOnPurpose burst;
            line->setFault(Fault::Garbage);
            SwitchLivePoll(true);
            ASSERT_TRUE(testsupport::RunEventsUntil([&] { return ticksBegun() >= 3; }, 20000));
            line->setReg(1, r.pv);
            line->setReg(301, r.pv);
            line->setFault(Fault::None);
        }
        const size_t burstEnd = log.calls.size();
        testsupport::ChecksOnCalls checks;
        ASSERT_TRUE(testsupport::RunEventsUntil(
            [&] { return log.calls.size() >= burstEnd + 12; }, 20000));
        SwitchLivePoll(false);
        // Whole ticks, the three blocks in turn, whatever their answers: a
        // tick that skipped a block or read another puts the calls after it
        // out of place.
        std::string outOfPlace, failed;
        for (size_t i = burstEnd; i < burstEnd + 12; ++i) {
            const auto& call = log.calls[i];
            const Request& due = kOneTick[(i - burstEnd) % 3];
            const std::string where = "\n  tick " + std::to_string((i - burstEnd) / 3)
                                      + ", register " + std::to_string(call.reg) + ", count "
                                      + std::to_string(call.countOrValue);
            if (call.call != modbus::Call::Read || call.station != due.station
                || call.reg != due.reg() || call.countOrValue != due.countOrValue)
                outOfPlace += where + " where register " + std::to_string(due.reg())
                              + ", count " + std::to_string(due.countOrValue) + " was due";
            if (call.result != modbus::kOk)
                failed += where + ": " + std::to_string(call.result);
        }
        EXPECT_TRUE(outOfPlace.empty())
            << "Calls after the burst that are not the three blocks in turn:" << outOfPlace;
        EXPECT_TRUE(failed.empty()) << "Reads after the burst that failed:" << failed;
        EXPECT_EQ(StatusValues[0], float(r.pv));
        EXPECT_EQ(CommandValues[0], float(r.pv) / 10);
        EXPECT_EQ(line->rushedRequests(), 0u);
        // Damaged answers and timeouts by turns are one fault per block.
        EXPECT_EQ(faults.warnings().size(), 3) << faults.warnings().join("\n").toStdString();
    }
}
