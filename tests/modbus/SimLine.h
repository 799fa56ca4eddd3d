#pragma once
// A simulated controller on a fresh pseudo-terminal, with port N of the
// Modbus layer pointed at it. Used by the Modbus and device tests.
//
// It watches the reads and writes on its port while it lives, and at its
// end tells those that failed to the running test, each with whether the
// simulator's lateness excuses it (LateAnswers.h): a test that failed where
// the simulator was late runs again (RunAgain.h).

#include "LateAnswers.h"
#include "Simulator.h"
#include "platform/modbus/modbus_link.h"
#include "platform/modbus/modbus_rtu.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        calls_.emplace(port, sim_->requestsTaken() + 1);
        Live().push_back(this);
    }
    ~SimLine()
    {
        Live().erase(std::find(Live().begin(), Live().end(), this));
        ClosePort_Modbus(port_);
        if (calls_->anyFailed()) {
            // Answers still under way go out before the records are read.
            sim_->waitForHandled(sim_->requestsTaken(), std::chrono::seconds(5));
            calls_->tellFailures(BookOf(*sim_));
        }
        calls_.reset();
        sim_.reset();
        std::filesystem::remove_all(dir_);
    }
    zc4160sim::Simulator& sim() { return *sim_; }
    zc4160sim::Simulator* operator->() { return sim_.get(); }
    int port() const { return port_; }
    bool started() const { return started_; }
    // Whether the simulator's lateness excuses a failure of the call that
    // put request n on the line, once its answer has gone out
    // (waitForHandled); nothing where no call of this line's put it there.
    std::optional<LateAnswers::Verdict> lateness(uint64_t request) const
    {
        return calls_->judgeRequest(request, BookOf(*sim_));
    }
    // Waits until the simulator has dealt with every request the link put
    // on this line: a busy machine may hand one over, or wake the
    // simulator's thread, long after the call that sent it gave up.
    bool awaitRequestsDue(std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        return sim_->waitForHandled(calls_->lastRequest(), limit);
    }
    // The lines of the running test.
    static std::vector<SimLine*>& Live()
    {
        static std::vector<SimLine*> lines;
        return lines;
    }

private:
    int port_;
    std::string dir_;
    std::unique_ptr<zc4160sim::Simulator> sim_;
    bool started_ = false;
    std::optional<LateAnswers> calls_;
};

// Records the Modbus layer's calls while it lives.
class CallLog {
public:
    size_t count(modbus::Call kind) const
    {
        size_t n = 0;
        for (const auto& c : calls)
            n += c.call == kind;
        return n;
    }
    std::vector<modbus::CallRecord> calls;

private:
    CallWatch watch_{[this](const modbus::CallRecord& r) { calls.push_back(r); }};
};

// Waits until every simulator of the test has taken the requests due on its
// line (SimLine::awaitRequestsDue), then a short while more, so that a
// frame that should not have been sent shows up if it was.
inline void LetTheLineSettle()
{
    for (const SimLine* line : SimLine::Live())
        line->awaitRequestsDue();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace testsupport
