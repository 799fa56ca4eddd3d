#pragma once
// Whether a call through a simulated controller failed on the simulator
// rather than on the link.
//
// The simulator stands in for a controller that answers on time whatever
// the computer does, but its thread runs when the machine lets it: woken
// late, it reads a request late and answers at once, after the link has
// stopped waiting. Only the link's clock shows that, started when it sent
// the request (a delay on the link's side cannot fail a call: what came in
// time is waiting for it when it looks). So a call is put beside the
// simulator's record of its answer, and its failure is excused when
// - its answer began at or after the request went out plus the response
//   timeout (the clock read before the answer's first character went out
//   is no later than the character, and the link's wait began no earlier
//   than the clock it read before sending); or after the answer before it
//   ended plus the timeout, where that one was still going out when the
//   request went out: a request sent into a busy line waits for it by
//   design, the link's fault or the earlier answer's lateness, or
// - its paced answer paused inside for the byte timeout, or began after
//   the response timeout as the simulator counts, or reached it out of step
//   after such a stall (Simulator::stallInAnswerTo), or
// - the call before it was late so (or out of step itself) and the answer
//   to it went out, in part, after that call had ended: this call met it
//   in place of its own, or met its own behind it.
// Nothing excuses a call whose request got no answer: a silent controller
// stays a failure, and so does an answer the Late fault holds back by
// design, which the simulator does not count.
//
// Calls are tied to the simulator's requests by their order on the line:
// the first that puts a request on it sent the simulator's request
// `nextRequest`, the next one the one after. A call whose line failed is
// taken to have put nothing there. A request that is not the call's (a
// frame from elsewhere in between) excuses nothing.

#include "RunAgain.h"
#include "Simulator.h"
#include "platform/modbus/modbus_link.h"
#include "platform/modbus/modbus_rtu.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The Modbus layer has one call observer; the tests' watchers share it, each
// for as long as it lives. A watcher must not call the layer, nor make or
// end a watcher.
class CallWatch {
public:
    using Seen = std::function<void(const modbus::CallRecord&)>;
    explicit CallWatch(Seen seen) : seen_(std::move(seen))
    {
        {
            std::lock_guard lock(Mutex());
            Watches().push_back(this);
        }
        modbus::SetCallObserver(&Tell);
    }
    ~CallWatch()
    {
        std::lock_guard lock(Mutex());
        auto& all = Watches();
        all.erase(std::find(all.begin(), all.end(), this));
    }
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

private:
    static void Tell(const modbus::CallRecord& record)
    {
        std::lock_guard lock(Mutex());
        for (CallWatch* w : Watches())
            w->seen_(record);
    }
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<CallWatch*>& Watches()
    {
        static std::vector<CallWatch*> all;
        return all;
    }
    Seen seen_;
};

// What a simulator kept of its answers: one in this process, or what
// zc4160-sim reported.
struct AnswerBook {
    std::function<std::optional<zc4160sim::Answer>(uint64_t)> answer;
    std::function<std::optional<zc4160sim::Stall>(uint64_t)> stall;
};

inline AnswerBook BookOf(const zc4160sim::Simulator& sim)
{
    return {[&sim](uint64_t n) { return sim.answerTo(n); },
            [&sim](uint64_t n) { return sim.stallInAnswerTo(n); }};
}

// "152.3 ms"
inline std::string MsText(std::chrono::nanoseconds d)
{
    const int64_t tenths = d.count() / 100000;
    return (d.count() < 0 ? "-" : "") + std::to_string(std::abs(tenths) / 10) + "."
           + std::to_string(std::abs(tenths) % 10) + " ms";
}

// "begun 152.3 ms after its request, a pause of 72.4 ms inside"
inline std::string StallText(const zc4160sim::Stall& stall)
{
    return "begun " + MsText(stall.begun) + " after its request, a pause of " + MsText(stall.pause)
           + " inside";
}

class LateAnswers {
public:
    using Clock = std::chrono::steady_clock;

    struct Call {
        modbus::CallRecord record;
        Clock::time_point ended;   // when the call returned
        uint64_t request;          // the simulator's number for its request, 0 for none
        bool onPurpose;            // made while the test had calls fail (FailingOnPurpose)
    };
    struct Verdict {
        bool excused;
        std::string why;   // what the simulator's records say of the call
    };

    // Watches the reads and writes on port from now on.
    LateAnswers(int port, uint64_t nextRequest)
        : port_(port), next_(nextRequest), watch_([this](const modbus::CallRecord& r) { seen(r); })
    {
    }

    const std::vector<Call>& calls() const { return calls_; }
    // The simulator's number for the latest request a watched call put on
    // the line (one less than nextRequest before the first).
    uint64_t lastRequest() const { return next_ - 1; }
    bool anyFailed() const
    {
        return std::any_of(calls_.begin(), calls_.end(),
                           [](const Call& c) { return c.record.result != modbus::kOk; });
    }

    // Whether the simulator's lateness may have failed call i (whatever its
    // result), and what its records say.
    Verdict judge(size_t i, const AnswerBook& book) const
    {
        const Call& c = calls_[i];
        if (c.request == 0)
            return {false, "it put no request on the line"};
        const std::string request = "request " + std::to_string(c.request);
        const auto answer = book.answer(c.request);
        if (answer && !Answers(answer->request, c.record))
            return {false, request + " is another call's"};
        const auto timeout = std::chrono::milliseconds(c.record.responseTimeoutMs);
        // When the line was free for the answer: the request went out, or
        // the answer before it ended, the later.
        auto lineFree = c.record.sent;
        for (size_t p = i; p-- > 0;) {
            if (const auto before = calls_[p].request ? book.answer(calls_[p].request)
                                                      : std::nullopt) {
                lineFree = std::max(lineFree, before->last);
                break;
            }
        }
        std::string said = !answer ? "no answer to " + request + " went out"
                           : lineFree == c.record.sent
                               ? "its answer (" + request + ") began "
                                     + MsText(answer->first - c.record.sent)
                                     + " after the request went out"
                               : "its answer (" + request + ") began "
                                     + MsText(answer->first - lineFree)
                                     + " after the answer before it, still going out when the "
                                       "request went out, had ended";
        if (answer && answer->first - lineFree >= timeout)
            return {true, said + ", past the response timeout of " + MsText(timeout)};
        if (const auto stall = book.stall(c.request);
            stall
            && (stall->pause >= std::chrono::milliseconds(modbus::kByteTimeoutMs)
                || stall->begun >= timeout))
            return {true, (stall->answer == c.request
                               ? std::string("its answer stalled, ")
                               : "out of step since the answer to request "
                                     + std::to_string(stall->answer) + " stalled, ")
                              + StallText(*stall)};
        for (size_t p = i; p-- > 0;) {
            if (calls_[p].request == 0)
                continue;
            const auto before = book.answer(calls_[p].request);
            if (!before || before->last <= calls_[p].ended)
                break;
            const Verdict late = judge(p, book);
            if (!late.excused)
                break;
            return {true, "the call before it had ended " + MsText(before->last - calls_[p].ended)
                              + " before its answer went out (" + late.why + ")"};
        }
        return {false, said};
    }

    // The verdict on the call that put request n on the line; nothing where
    // none did.
    std::optional<Verdict> judgeRequest(uint64_t n, const AnswerBook& book) const
    {
        for (size_t i = 0; i < calls_.size(); ++i)
            if (calls_[i].request == n)
                return judge(i, book);
        return std::nullopt;
    }

    // Tells every call that failed, with its verdict and whether the test
    // made it fail on purpose, to the running test.
    void tellFailures(const AnswerBook& book) const
    {
        for (size_t i = 0; i < calls_.size(); ++i) {
            const modbus::CallRecord& r = calls_[i].record;
            if (r.result == modbus::kOk)
                continue;
            const Verdict v = judge(i, book);
            TellFailedCall(std::string(r.call == modbus::Call::Read ? "read" : "write")
                               + " at register " + std::to_string(r.reg)
                               + (r.call == modbus::Call::Read ? " (count " : " (value ")
                               + std::to_string(r.countOrValue) + "): " + std::to_string(r.result)
                               + (v.excused ? "; excused: " : "; ") + v.why,
                           v.excused, calls_[i].onPurpose);
        }
    }

private:
    static bool Answers(const zc4160sim::Request& request, const modbus::CallRecord& r)
    {
        const int function = r.call == modbus::Call::Read ? 3 : 6;
        return request.station == r.station && request.function == function
               && request.reg() == r.reg && request.countOrValue == uint16_t(r.countOrValue);
    }

    void seen(const modbus::CallRecord& r)
    {
        if (r.port != port_ || (r.call != modbus::Call::Read && r.call != modbus::Call::Write))
            return;
        const bool onTheLine = r.sent != Clock::time_point{} && r.result != modbus::kPortNotOpen;
        calls_.push_back({r, Clock::now(), onTheLine ? next_++ : 0, FailingOnPurpose::now()});
    }

    int port_;
    uint64_t next_;
    std::vector<Call> calls_;
    CallWatch watch_;   // last: it fills the members above
};

} // namespace testsupport
