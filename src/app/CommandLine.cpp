#include "app/CommandLine.h"

#include "Version.h"
#include "app/RingExport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "Usage: zc4160-station [OPTION]...\n"
    "The station for one ZC4160 process controller, the Modbus RTU master on its\n"
    "serial line. Without an option it opens the overview window, which needs a\n"
    "desktop session.\n";

struct OptionHelp {
    const char* names;
    const char* text;
};

// One entry per option, in the order --help lists them. An option that does
// its work without a window (and so without a display) is handled in
// HandleCommandLine and described here.
constexpr OptionHelp kOptions[] = {
    {"    --export RING", "write the rows of a ring as CSV and exit (below)"},
    {"    --from TIME", "with --export: only the rows at or after TIME"},
    {"    --to TIME", "with --export: only the rows at or before TIME"},
    {"-h, --help", "print this help and exit"},
    {"    --version", "print the version and exit"},
};

constexpr const char* kMore =
    "Other arguments go to Qt, such as -platform offscreen.\n"
    "\n"
    "Environment:\n"
    "  ZC4160_PORT1 ... ZC4160_PORT20\n"
    "                  the serial device of port 1 to 20 (default /dev/ttyS0 to\n"
    "                  /dev/ttyS19); serial devices open to the group dialout\n"
    "  ZC4160_DB       the database file (default $XDG_DATA_HOME/Lumo/Rdatabj.db)\n"
    "  XDG_DATA_HOME   the folder that holds Lumo/ (default ~/.local/share)\n"
    "  DISPLAY, WAYLAND_DISPLAY\n"
    "                  the desktop session the windows open on\n"
    "  QT_QPA_PLATFORM Qt's platform; offscreen draws the windows in memory only\n"
    "  QT_LOGGING_RULES\n"
    "                  which of the log's zc4160.* categories show on standard\n"
    "                  error, such as zc4160.modbus.info=false\n"
    "\n"
    "The manual page zc4160-station(1) tells more.\n";

void PrintHelp()
{
    std::fputs(kUsage, stdout);
    std::fputs("\nOptions:\n", stdout);
    // A name too long for its column puts its text on the next line, as
    // the environment's list does.
    for (const OptionHelp& o : kOptions) {
        if (std::strlen(o.names) < 15)
            std::printf("  %-16s%s\n", o.names, o.text);
        else
            std::printf("  %s\n  %-16s%s\n", o.names, "", o.text);
    }
    std::fputs("\n", stdout);
    std::fputs(kMore, stdout);
    std::fputs("\nThe export:\n", stdout);
    std::fputs(ringexport::kHelp, stdout);
}

// Standard output may be a full disk or a closed pipe: say so once and fail,
// as Debian's own tools do, rather than end with 0 having printed nothing.
int Finish()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "zc4160-station: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

std::optional<int> HandleCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return Finish();
        }
        if (arg == "--version") {
            std::printf("zc4160-station %s\n", ZC4160_VERSION);
            return Finish();
        }
    }
    return std::nullopt;
}
