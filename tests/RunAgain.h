#pragma once
// A test that failed where a simulated controller was late to answer runs
// again, in a process of its own, up to five runs in all.
//
// A call through the simulator that failed because the answer came after
// the link had stopped waiting for it (the simulator's thread woken late on
// a busy machine) says nothing about the station. The simulators tell each
// call that failed in a test to TellFailedCall, with whether their records
// excuse it (modbus/LateAnswers.h) and whether the test made it fail on
// purpose (FailingOnPurpose). A failed test runs again only when the late
// answers explain all of its failure:
// - at least one of its failed calls is excused, outside the calls it made
//   fail on purpose (a late answer inside its own burst of garbage explains
//   nothing after the burst);
// - every other failed call is excused or failed on purpose;
// - every check that failed sat in a ChecksOnCalls scope, where the test
//   says its checks are about what its calls did. A check outside one is
//   about something else, and its failure stands at once.
// When the run is over, those tests run again, by the same program with a
// filter for them, each in a fresh process as ctest starts every test; the
// last run's verdict stands. Any other failure fails the run at once, and a
// fault of the station's fails every run again: an excuse never turns a
// failure into a pass, it only earns the test another run.
//
// In main:
//
//     testsupport::RunAgain again(argc, argv);   // before InitGoogleTest
//     testing::InitGoogleTest(&argc, argv);
//     ...
//     return again.exitCode(RUN_ALL_TESTS());
//
// In a test:
//
//     {
//         testsupport::FailingOnPurpose burst;   // calls made fail by the test
//         line->setFault(Fault::Garbage);
//         ...
//     }
//     testsupport::ChecksOnCalls checks;         // checks of what the calls did
//     EXPECT_EQ(StatusValues[0], 96.0f);

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testsupport {

struct FailedCall {
    std::string what;   // the call, its result and what the simulator's records say
    bool excused;       // the simulator's lateness may have failed it
    bool onPurpose;     // made while the test had calls fail on purpose
};

// The calls that failed in the test that runs now, as its simulators told
// them.
inline std::vector<FailedCall>& FailedCallsOfTheRunningTest()
{
    static std::vector<FailedCall> calls;
    return calls;
}

inline void TellFailedCall(std::string what, bool excused, bool onPurpose = false)
{
    FailedCallsOfTheRunningTest().push_back({std::move(what), excused, onPurpose});
}

// While one lives, the calls through the simulators (on any thread) are
// ones the test makes fail on purpose: a burst of garbage, a silence. A
// late answer among them excuses nothing, and their failure keeps no test
// from running again.
class FailingOnPurpose {
public:
    FailingOnPurpose() { ++Open(); }
    ~FailingOnPurpose() { --Open(); }
    FailingOnPurpose(const FailingOnPurpose&) = delete;
    FailingOnPurpose& operator=(const FailingOnPurpose&) = delete;
    static bool now() { return Open().load() > 0; }

private:
    static std::atomic<int>& Open()
    {
        static std::atomic<int> open{0};
        return open;
    }
};

// While one lives, the test's checks are about what its calls through the
// simulators did (results, values read, requests, log lines of failed
// calls), so a late answer may fail them. A check that fails outside one
// keeps the test from running again.
class ChecksOnCalls {
public:
    ChecksOnCalls() { ++Open(); }
    ~ChecksOnCalls() { --Open(); }
    ChecksOnCalls(const ChecksOnCalls&) = delete;
    ChecksOnCalls& operator=(const ChecksOnCalls&) = delete;
    static bool now() { return Open().load() > 0; }

private:
    static std::atomic<int>& Open()
    {
        static std::atomic<int> open{0};
        return open;
    }
};

class RunAgain {
public:
    static constexpr int kRuns = 5;

    // Keeps the arguments as given, before InitGoogleTest takes its own out.
    RunAgain(int argc, char** argv)
        : args_(argv, argv + argc)
    {
        testing::UnitTest::GetInstance()->listeners().Append(new Listener(tests_));
    }

    // The exit code of the program: the run's own, or the exit code of the
    // run again where the late answers explain every test that failed.
    int exitCode(int result) const
    {
        if (result == 0 || tests_.excused.empty() || !tests_.others.empty())
            return result;
        const char* given = std::getenv("ZC4160_TEST_RUN");
        const int run = given ? std::max(1, std::atoi(given)) : 1;
        std::string filter;
        for (const std::string& name : tests_.excused)
            filter += (filter.empty() ? "" : ":") + name;
        if (run >= kRuns) {
            std::cout << "[ LATE     ] " << filter << " failed where the simulator was late, in "
                      << kRuns << " runs of " << kRuns << "; the failure stands" << std::endl;
            return result;
        }
        std::cout << "[ LATE     ] " << filter
                  << " failed where the simulator was late to answer; run " << run + 1 << " of "
                  << kRuns << std::endl;
        std::fflush(stdout);
        std::fflush(stderr);
        std::vector<std::string> args = args_;
        args.push_back("--gtest_filter=" + filter);   // the last filter given holds
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        setenv("ZC4160_TEST_RUN", std::to_string(run + 1).c_str(), 1);
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            std::cout << "[ LATE     ] could not run " << args_[0] << " again" << std::endl;
            return result;
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }

private:
    struct Failed {
        std::vector<std::string> excused, others;   // full test names
    };

    class Listener : public testing::EmptyTestEventListener {
    public:
        explicit Listener(Failed& tests) : tests_(tests) {}
        void OnTestStart(const testing::TestInfo&) override
        {
            FailedCallsOfTheRunningTest().clear();
            otherChecks_.clear();
        }
        void OnTestPartResult(const testing::TestPartResult& part) override
        {
            if (part.failed() && !ChecksOnCalls::now())
                otherChecks_.push_back(std::string(part.file_name() ? part.file_name() : "?")
                                       + ":" + std::to_string(part.line_number()));
        }
        void OnTestEnd(const testing::TestInfo& info) override
        {
            const auto& calls = FailedCallsOfTheRunningTest();
            if (!info.result()->Failed())
                return;
            const std::string name = std::string(info.test_suite_name()) + "." + info.name();
            const bool late = std::any_of(calls.begin(), calls.end(), [](const FailedCall& c) {
                return c.excused && !c.onPurpose;
            });
            const auto unexplained = std::find_if(calls.begin(), calls.end(), [](const FailedCall& c) {
                return !c.excused && !c.onPurpose;
            });
            const bool again = late && unexplained == calls.end() && otherChecks_.empty();
            (again ? tests_.excused : tests_.others).push_back(name);
            if (late && !again) {
                std::cout << "[ LATE     ] " << name << " is not run again: "
                          << (unexplained != calls.end()
                                  ? "a call failed with no excuse (" + unexplained->what + ")"
                                  : "a check about something else than its calls failed, at "
                                        + otherChecks_.front())
                          << std::endl;
            }
            if (calls.empty())
                return;
            // What failed on the line, for the reader of a failed test's
            // log: the expected failures of a test about faults among them.
            constexpr size_t kShown = 20;
            std::cout << "Calls through the simulator that failed in " << name << ":";
            for (size_t i = 0; i < calls.size() && i < kShown; ++i)
                std::cout << "\n  " << (calls[i].onPurpose ? "(on purpose) " : "")
                          << calls[i].what;
            if (calls.size() > kShown)
                std::cout << "\n  and " << calls.size() - kShown << " more";
            std::cout << std::endl;
        }

    private:
        Failed& tests_;
        std::vector<std::string> otherChecks_;   // failed checks outside ChecksOnCalls
    };

    std::vector<std::string> args_;
    Failed tests_;
};

} // namespace testsupport
