// A failed test runs again only where late answers explain its failure, up
// to five runs, and the last run's verdict stands: the child's tests fail in
// each way, and their runs are counted in its output.

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

size_t RunsOf(const std::string& output, const std::string& test)
{
    const std::string line = "[ RUN      ] Child." + test + "\n";
    size_t n = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
        ++n;
    return n;
}

struct Case {
    const char* filter;
    std::vector<std::pair<const char*, size_t>> runs;   // test, runs
    bool green;
    const char* said;   // in the output, or nullptr
};

const Case kCases[] = {
    {"Child.AlwaysLate", {{"AlwaysLate", 5}}, false, "in 5 runs of 5; the failure stands"},
    {"Child.LateOnce:Child.Passes", {{"LateOnce", 2}, {"Passes", 1}}, true, "run 2 of 5"},
    {"Child.FailsWithNoExcusedCall", {{"FailsWithNoExcusedCall", 1}}, false, nullptr},
    {"Child.PlainCheckFailsBesideALateCall", {{"PlainCheckFailsBesideALateCall", 1}}, false,
     "is not run again: a check about something else than its calls failed"},
    {"Child.LateBesideAnUnexcusedCall", {{"LateBesideAnUnexcusedCall", 1}}, false,
     "is not run again: a call failed with no excuse"},
    {"Child.LateOnlyWhereItFailedCallsOnPurpose", {{"LateOnlyWhereItFailedCallsOnPurpose", 1}},
     false, nullptr},
    {"Child.LateBesideCallsFailedOnPurpose", {{"LateBesideCallsFailedOnPurpose", 5}}, false,
     "the failure stands"},
    // A failure that stands keeps the late one from another run too.
    {"Child.LateOnce:Child.FailsWithNoExcusedCall",
     {{"LateOnce", 1}, {"FailsWithNoExcusedCall", 1}}, false, nullptr},
};

} // namespace

TEST(RunAgain, OnlyAFailureTheLateAnswersExplainRunsAgainAndTheLastRunStands)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.filter);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ZC4160_TEST_RUN"));   // this program's own run
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(RUN_AGAIN_CHILD),
                    {QStringLiteral("--gtest_filter=") + QString::fromUtf8(c.filter)});
        ASSERT_TRUE(child.waitForFinished(60000));
        const std::string output = child.readAllStandardOutput().toStdString();
        for (const auto& [test, runs] : c.runs)
            EXPECT_EQ(RunsOf(output, test), runs) << test << "\n" << output;
        EXPECT_EQ(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, c.green)
            << output;
        if (c.said) {
            EXPECT_NE(output.find(c.said), std::string::npos) << output;
        }
    }
}
