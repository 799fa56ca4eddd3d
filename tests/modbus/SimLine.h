#pragma once
// A simulated controller on a fresh pseudo-terminal, with port N of the
// Modbus layer pointed at it. Used by the Modbus and device tests.

#include "Simulator.h"
#include "platform/modbus/modbus_link.h"
#include "platform/modbus/modbus_rtu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class SimLine {
public:
    explicit SimLine(int port = 1, zc4160sim::Options options = {})
        : port_(port)
    {
        char pattern[] = "/tmp/zc4160-test.XXXXXX";
        dir_ = mkdtemp(pattern);
        options.linkPath = dir_ + "/line";
        options.processRunning = false;
        sim_ = std::make_unique<zc4160sim::Simulator>(options);
        std::string error;
        started_ = sim_->start(&error);
        EXPECT_TRUE(started_) << error;
        setenv(("ZC4160_PORT" + std::to_string(port)).c_str(), sim_->linkPath().c_str(), 1);
    }
    ~SimLine()
    {
        ClosePort_Modbus(port_);
        sim_.reset();
        std::filesystem::remove_all(dir_);
    }
    zc4160sim::Simulator& sim() { return *sim_; }
    zc4160sim::Simulator* operator->() { return sim_.get(); }
    int port() const { return port_; }
    bool started() const { return started_; }

private:
    int port_;
    std::string dir_;
    std::unique_ptr<zc4160sim::Simulator> sim_;
    bool started_ = false;
};

// Records the Modbus layer's calls while it lives.
class CallLog {
public:
    CallLog() { modbus::SetCallObserver([this](const modbus::CallRecord& r) { calls.push_back(r); }); }
    ~CallLog() { modbus::SetCallObserver({}); }
    size_t count(modbus::Call kind) const
    {
        size_t n = 0;
        for (const auto& c : calls)
            n += c.call == kind;
        return n;
    }
    std::vector<modbus::CallRecord> calls;
};

// Whether a call may have failed on the simulator rather than the link: a
// stall in what came in as its answer as long as the byte timeout, which
// the link rightly takes for the end of an answer, or an answer this
// simulator began later than the link's response timeout (the link's wait
// began no later than the simulator saw the request), for which the link
// rightly stopped waiting.
inline bool ExcusesAFailure(const std::optional<zc4160sim::Stall>& stall, int32_t responseTimeoutMs)
{
    return stall
           && (stall->pause >= std::chrono::milliseconds(modbus::kByteTimeoutMs)
               || stall->begun >= std::chrono::milliseconds(responseTimeoutMs));
}

// "begun 152.3 ms after its request, a pause of 72.4 ms inside"
inline std::string StallText(const zc4160sim::Stall& stall)
{
    auto ms = [](std::chrono::microseconds us) {
        return std::to_string(us.count() / 1000) + "." + std::to_string(us.count() % 1000 / 100)
               + " ms";
    };
    return "begun " + ms(stall.begun) + " after its request, a pause of " + ms(stall.pause)
           + " inside";
}

// Frames reach the simulator at once over a pseudo-terminal; a short wait
// lets a frame that should not have been sent show up if it was.
inline void LetTheLineSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

} // namespace testsupport
