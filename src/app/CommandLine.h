#pragma once
// The station's own command-line options. They are handled before Qt is
// started, so that each works with no display and prints nothing of Qt's.
// Every other argument is left to Qt (-platform, -style, ...).

#include <optional>

// Carries out an option that ends the station before it opens a window
// (--version, --help) and returns its exit status; nullopt when the
// command line asks for none, and the station starts.
std::optional<int> HandleCommandLine(int argc, char** argv);
