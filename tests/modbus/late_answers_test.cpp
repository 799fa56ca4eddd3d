// When the simulator's lateness excuses a failed call, and when it does not:
// three real calls to a silent simulator, each judged against answers put
// at chosen times around the call's own clock.

#include "modbus/SimLine.h"

#include <array>

using namespace std::chrono;

namespace {

// An answer relative to its call: its first character this long after the
// request went out, its last this long after the call returned (negative:
// before).
struct Out {
    int firstAfterSentMs;
    int lastAfterEndMs;
};

struct Case {
    const char* what;
    std::array<std::optional<Out>, 3> answers;
    std::optional<zc4160sim::Stall> stall;   // of the last call's answer
    bool anotherRequest;                     // the last answer is not the last call's
    bool excused;                            // the last call's failure
};

constexpr Out kOnTime{2, -130};
// After the response timeout, caught as the call drained the line.
constexpr Out kLateDrained{150, -5};
// After the response timeout, and after the call had ended.
constexpr Out kLateUndrained{150, 20};
// On time, but after the call had ended (a call that ended early).
constexpr Out kBehindEarlyEnd{5, 20};
// On time, and still going out well after the next call sent its request.
constexpr Out kLongBehindEarlyEnd{5, 100};

zc4160sim::Stall Paused(int pauseMs, int begunMs)
{
    return {3, milliseconds(pauseMs), milliseconds(begunMs)};
}

constexpr std::optional<Out> kNone;

const Case kCases[] = {
    {"its answer began at the response timeout",
     {kNone, kNone, Out{139, 0}}, {}, false, true},
    {"its answer began just inside the response timeout",
     {kNone, kNone, Out{138, -1}}, {}, false, false},
    {"its answer began after the timeout, behind one still going out when it was sent",
     {kNone, kLongBehindEarlyEnd, Out{150, 0}}, {}, false, false},
    {"its answer began after the timeout, behind a late one still going out",
     {kLateUndrained, kBehindEarlyEnd, Out{150, 0}}, {}, false, true},
    {"no answer went out",
     {kNone, kNone, kNone}, {}, false, false},
    {"the late answer is another request's",
     {kNone, kNone, Out{200, 50}}, {}, true, false},
    {"its paced answer paused for the byte timeout",
     {kNone, kNone, kOnTime}, Paused(50, 2), false, true},
    {"its paced answer paused a little less",
     {kNone, kNone, kOnTime}, Paused(49, 2), false, false},
    {"its paced answer began after the timeout as the simulator counts",
     {kNone, kNone, kOnTime}, Paused(0, 139), false, true},
    {"the answer before came late, after its call had ended",
     {kNone, kLateUndrained, kOnTime}, {}, false, true},
    {"the answer before came late, but while its call drained the line",
     {kNone, kLateDrained, kOnTime}, {}, false, false},
    {"the answer before came on time, after its call had ended",
     {kNone, kBehindEarlyEnd, kOnTime}, {}, false, false},
    {"out of step since two calls before",
     {kLateUndrained, kBehindEarlyEnd, kOnTime}, {}, false, true},
    {"two calls before came late, but the call before was in step",
     {kLateUndrained, kOnTime, kOnTime}, {}, false, false},
};

} // namespace

TEST(LateAnswers, ExcuseAFailedCallOnlyWhereTheSimulatorWasLate)
{
    testsupport::SimLine line{12};
    ASSERT_TRUE(line.started());
    ASSERT_EQ(OpenPort_Modbus(12, 3, 2), 0);
    line->setFault(zc4160sim::Fault::NoAnswer);
    testsupport::LateAnswers late(12, line->requestsTaken() + 1);
    int32_t v = 0;
    for (int reg = 1; reg <= 3; ++reg)
        ASSERT_EQ(Get_4X_DX(12, 1, reg, 1, &v), modbus::kNoAnswer);
    const auto& calls = late.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].record.responseTimeoutMs, 139);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].request, calls[0].request + i);
        EXPECT_LT(calls[i].record.sent, calls[i].ended);
    }

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        testsupport::AnswerBook book;
        book.answer = [&](uint64_t n) -> std::optional<zc4160sim::Answer> {
            const size_t i = n - calls[0].request;
            if (i >= 3 || !c.answers[i])
                return std::nullopt;
            const auto& call = calls[i];
            zc4160sim::Request request{1, 3, uint16_t(call.record.reg - 1), 1};
            if (c.anotherRequest && i == 2)
                request.address += 1;
            return zc4160sim::Answer{request,
                                     call.record.sent + milliseconds(c.answers[i]->firstAfterSentMs),
                                     call.ended + milliseconds(c.answers[i]->lastAfterEndMs)};
        };
        book.stall = [&](uint64_t n) {
            return n == calls[2].request ? c.stall : std::nullopt;
        };
        const auto verdict = late.judge(2, book);
        EXPECT_EQ(verdict.excused, c.excused) << verdict.why;
    }
}
