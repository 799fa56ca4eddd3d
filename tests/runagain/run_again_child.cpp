// Tests that fail in the ways RunAgain tells apart, each run by
// RunAgain_test with a filter. The failed calls are told as a simulator
// tells them, with the verdict its records gave.

#include "RunAgain.h"

#include <cstdlib>

namespace {

void LateCall()
{
    testsupport::TellFailedCall("read at register 1 (count 64): -2; excused: its answer began "
                                "160.0 ms after the request went out",
                                true);
}

void UnexcusedCall()
{
    testsupport::TellFailedCall("read at register 65 (count 16): -2; no answer to request 2 "
                                "went out",
                                false);
}

void CallFailedOnPurpose(bool excused)
{
    testsupport::TellFailedCall("read at register 301 (count 32): -3; garbage", excused, true);
}

// A check about what the calls did, failed as the failed calls would fail it.
void CheckOnTheCallsFails()
{
    testsupport::ChecksOnCalls checks;
    ADD_FAILURE() << "the value read is not the one set";
}

int ThisRun()
{
    const char* run = std::getenv("ZC4160_TEST_RUN");
    return run ? std::atoi(run) : 1;
}

} // namespace

TEST(Child, AlwaysLate)
{
    LateCall();
    CheckOnTheCallsFails();
}

TEST(Child, LateOnce)
{
    if (ThisRun() == 1) {
        LateCall();
        CheckOnTheCallsFails();
    }
}

TEST(Child, Passes) {}

TEST(Child, FailsWithNoExcusedCall)
{
    UnexcusedCall();
    CheckOnTheCallsFails();
}

TEST(Child, PlainCheckFailsBesideALateCall)
{
    LateCall();
    EXPECT_EQ(2 + 2, 5);
}

TEST(Child, LateBesideAnUnexcusedCall)
{
    LateCall();
    UnexcusedCall();
    CheckOnTheCallsFails();
}

TEST(Child, LateOnlyWhereItFailedCallsOnPurpose)
{
    CallFailedOnPurpose(true);
    CheckOnTheCallsFails();
}

TEST(Child, LateBesideCallsFailedOnPurpose)
{
    CallFailedOnPurpose(false);
    CallFailedOnPurpose(true);
    LateCall();
    CheckOnTheCallsFails();
}

int main(int argc, char** argv)
{
    testsupport::RunAgain again(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return again.exitCode(RUN_ALL_TESTS());
}
