// zc4160-sim: the simulated controller as a program of its own. It serves on
// a new pseudo-terminal, links the given path to it, and takes commands on
// standard input (one per line) to inject faults while it runs.

#include "Simulator.h"
#include "Version.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kHelp =
    "usage: zc4160-sim --link PATH [--station N] [--baud B] [--no-process]\n"
    "\n"
    "Plays the ZC4160 controller as a Modbus RTU slave on a new pseudo-terminal\n"
    "and makes PATH a symbolic link to its line (point the station at it with\n"
    "ZC4160_PORT1=PATH; any Modbus RTU master may open PATH as a serial line).\n"
    "\n"
    "  --link PATH     the link to make (required)\n"
    "  --station N     station address to answer, 1 to 247 (default 1)\n"
    "  --baud B        pace answers at B baud, one character per character\n"
    "                  time (default: at once)\n"
    "  --no-process    hold the live values still (no process simulation)\n"
    "  -h, --help      print this and exit\n"
    "      --version   print the version and exit\n"
    "\n"
    "On the line: function 3 (and 4) reads 1 to 125 registers, 6 writes one,\n"
    "16 writes 1 to 123. Register n is protocol address n - 1; every address\n"
    "answers, registers outside the controller's blocks hold 0. Other functions\n"
    "get exception 1, a bad count exception 3, a range past the last address\n"
    "exception 2. Station 0 (broadcast) writes are done and not answered. The\n"
    "line runs without parity on this side, whatever the master sets.\n"
    "\n"
    "Commands on standard input, one a line (the simulator serves on when\n"
    "standard input is closed):\n"
    "  fault none|silent|crc|exception|station|garbage|late|closed\n"
    "                  no fault, no answer, damaged CRC, exception answer,\n"
    "                  answer from another station, random bytes of the\n"
    "                  answer's length, sound answer 300 ms late, line closed\n"
    "                  (the link is removed; 'fault none' makes a new line\n"
    "                  and link)\n"
    "  silence N       leave the next N requests unanswered, then go on\n"
    "  pace B          pace at B baud (0: answer at once)\n"
    "  process on|off  run or hold the process\n"
    "  get REG         print a register (register numbers as the station's)\n"
    "  set REG VALUE   set a register\n"
    "  log             print and clear the requests received\n"
    "  answers         print when the answers since the last report went out,\n"
    "                  one line each ('answer N station S function F register R\n"
    "                  count|value V first T last T', T in nanoseconds of\n"
    "                  CLOCK_MONOTONIC, just before the first and the last\n"
    "                  character went out), then 'requests N', the number of\n"
    "                  requests received; SIGUSR1 does the same, for when\n"
    "                  standard input is closed\n"
    "  quit            stop (so do SIGINT and SIGTERM)\n";

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t answersRequested = 0;
void OnSignal(int) { stopRequested = 1; }
void OnAnswersSignal(int) { answersRequested = 1; }

// The answers since the last report (reported: the latest request it
// covered). A master tells an answer that came too late for it from a
// fault of its own by these times and its own clock, which started when it
// sent the request.
void PrintAnswers(const zc4160sim::Simulator& sim, uint64_t& reported)
{
    // The count is read once, before the wait, so this report covers requests up to here; any that
    // arrive while it prints go to the next report.
    const uint64_t taken = sim.requestsTaken();
    // Waits up to a second for the answer under way to go out. On a timeout the loop still runs,
    // and a request whose answer was not yet recorded is passed over for good, because reported
    // moves past it.
    sim.waitForHandled(taken, std::chrono::seconds(1));   // an answer under way goes out
    // Time since the steady_clock epoch, which the header gives as CLOCK_MONOTONIC, so a master on
    // the same machine can set these against its own readings.
    auto nanoseconds = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    };
    // Numbers run from the simulator's start, not from the log, so clearRequests does not disturb
    // them. Requests left unanswered, or held back by the Late fault, have no answer and print
    // nothing.
    for (uint64_t n = reported + 1; n <= taken; ++n)
        if (const auto a = sim.answerTo(n))
            std::cout << "answer " << n << " station " << int(a->request.station) << " function "
                      << int(a->request.function) << " register " << a->request.reg()
                      << (a->request.function == 6 ? " value " : " count ")
                      << a->request.countOrValue << " first " << nanoseconds(a->first) << " last "
                      << nanoseconds(a->last) << "\n";
    // std::endl flushes, so a reader on a pipe gets the whole report at once.
    std::cout << "requests " << taken << std::endl;
    reported = taken;
}

// Base 10 and inclusive bounds. For example, "12x" fails on the trailing character and "99999"
// fails the range. An overflowing value comes back from strtol clamped to the long range and so
// also fails against hi.
bool ParseInt(const char* text, int lo, int hi, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Without the empty check, strtol on "" leaves end at the terminator and would accept the text
    // as 0.
    if (!text[0] || *end || v < lo || v > hi)
        return false;
    out = int(v);
    return true;
}

// Handles one command line; false when the simulator should stop.
bool Command(zc4160sim::Simulator& sim, const std::string& line, uint64_t& answersReported)
{
    // The line is split on whitespace. Missing words stay empty and fail their checks below; words
    // after the third are ignored.
    std::istringstream in(line);
    std::string word, arg, arg2;
    in >> word >> arg >> arg2;
    int n = 0, v = 0;
    // A blank line is not a command and does nothing.
    if (word.empty())
        return true;
    if (word == "quit" || word == "exit")
        return false;
    // setFault has applied the fault by the time it returns, so after "none" linePath already
    // names the new pseudo-terminal.
    if (word == "fault") {
        if (auto f = zc4160sim::ParseFault(arg)) {
            sim.setFault(*f);
            std::cout << "fault " << zc4160sim::FaultName(*f);
            if (*f == zc4160sim::Fault::None)
                std::cout << ", line " << sim.linkPath() << " -> " << sim.linePath();
            std::cout << std::endl;
        } else {
            std::cout << "unknown fault '" << arg << "'" << std::endl;
        }
    } else if (word == "silence" && ParseInt(arg.c_str(), 0, 1000000, n)) {
        sim.silenceNext(unsigned(n));
        std::cout << "silence " << n << std::endl;
    } else if (word == "pace" && ParseInt(arg.c_str(), 0, 921600, n)) {
        sim.setPacing(n);
        std::cout << "pacing " << n << std::endl;
    } else if (word == "process" && (arg == "on" || arg == "off")) {
        sim.setProcessRunning(arg == "on");
        std::cout << "process " << arg << std::endl;
    } else if (word == "get" && ParseInt(arg.c_str(), 1, 65536, n)) {
        std::cout << n << " = " << sim.reg(n) << std::endl;
    } else if (word == "set" && ParseInt(arg.c_str(), 1, 65536, n)
               && ParseInt(arg2.c_str(), -32768, 65535, v)) {
        sim.setReg(n, v);
        std::cout << n << " = " << sim.reg(n) << std::endl;
    } else if (word == "log") {
        // The lines end in plain "\n" and are flushed once after the loop. The log is cleared
        // after printing, but request numbers go on counting.
        for (const auto& r : sim.requests())
            std::cout << "station " << int(r.station) << " function " << int(r.function)
                      << " register " << r.reg() << (r.function == 6 ? " value " : " count ")
                      << r.countOrValue << "\n";
        sim.clearRequests();
        std::cout << std::flush;
    } else if (word == "answers") {
        // answersReported is shared with the SIGUSR1 path, so each report picks up where the last
        // one ended, whichever of the two asked for it.
        PrintAnswers(sim, answersReported);
    } else {
        std::cout << "unknown command; --help lists them" << std::endl;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    zc4160sim::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // value() moves i past the argument it returns. At the end of argv it gives "", which
        // ParseInt rejects; an empty --link is caught by the check after the loop.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (a == "--version") {
            std::cout << "zc4160-sim " << ZC4160_VERSION << "\n";
            return 0;
        } else if (a == "--link") {
            options.linkPath = value();
        } else if (a == "--station") {
            if (!ParseInt(value(), 1, 247, options.station)) {
                std::cerr << "zc4160-sim: --station takes 1 to 247\n";
                return 2;
            }
        } else if (a == "--baud") {
            // 0 is accepted and means answers go out at once, unpaced.
            if (!ParseInt(value(), 0, 921600, options.pacingBaud)) {
                std::cerr << "zc4160-sim: --baud takes a rate in bits per second\n";
                return 2;
            }
        } else if (a == "--no-process") {
            options.processRunning = false;
        } else {
            std::cerr << "zc4160-sim: unknown argument '" << a << "'\n" << kHelp;
            return 2;
        }
    }
    if (options.linkPath.empty()) {
        std::cerr << "zc4160-sim: --link PATH is required\n" << kHelp;
        return 2;
    }

    zc4160sim::Simulator sim(options);
    std::string error;
    // A failure to start exits with 1, kept apart from the usage errors that exit with 2.
    if (!sim.start(&error)) {
        std::cerr << "zc4160-sim: " << error << "\n";
        return 1;
    }
    // The handlers only set flags. The loop below does the work outside the handler, where stream
    // output is allowed.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGUSR1, OnAnswersSignal);
    // With SIGPIPE ignored, writing to a closed standard output fails instead of ending the
    // process, so the simulator keeps serving.
    std::signal(SIGPIPE, SIG_IGN);
    // Started in the background of a terminal, a read of standard input
    // would stop the process; ignored, the read fails and input is left.
    std::signal(SIGTTIN, SIG_IGN);
    // Flushed at once, so a script that waits for this line learns the pseudo-terminal's path
    // before it goes on.
    std::cout << "zc4160-sim: station " << options.station << " on " << sim.linkPath() << " -> "
              << sim.linePath() << std::endl;

    // Standard input may be closed (started in the background): then the
    // simulator serves on until a signal stops it.
    bool readInput = true;
    std::string pending;
    uint64_t answersReported = 0;
    // A signal ends the poll early (with ready at -1) or is seen within 200 ms at most, so the
    // flags are checked promptly.
    while (!stopRequested) {
        if (answersRequested) {
            answersRequested = 0;
            PrintAnswers(sim, answersReported);
        }
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        // When input is off, poll is given no descriptor and serves only as a 200 ms sleep between
        // flag checks.
        const int ready = ::poll(&fd, readInput ? 1 : 0, 200);
        if (ready <= 0 || !readInput)
            continue;
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            // End of input, or input that cannot be read: serve on, and
            // wait on signals only (poll with no descriptor, never a spin).
            readInput = false;
            continue;
        }
        // pending keeps a partial line until its newline arrives; a final line with no newline is
        // never run.
        pending.append(buf, size_t(n));
        size_t eol;
        bool quit = false;
        while ((eol = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            // quit skips any commands still waiting in the same read and leaves the loop, going
            // straight to stop.
            if (!Command(sim, line, answersReported)) {
                quit = true;
                break;
            }
        }
        if (quit)
            break;
    }
    // The exit status is 0 whether a command, SIGINT or SIGTERM ended the run.
    sim.stop();
    return 0;
}
