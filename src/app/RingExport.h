#pragma once
// zc4160-station --export short|long [--from TIME] [--to TIME]: the rows of
// one ring as CSV on standard output, oldest first, for a spreadsheet or a
// script. A reader of the file like any other: it opens the database for
// reading only, reads one consistent state of it, and runs no window, no
// port and no recorder.

#include <QString>
#include <QStringList>

namespace ringexport {

// The export's part of the station's --help (UTF-8, ends with a newline).
extern const char* const kHelp;

// Whether the command line asks for the export: the station then starts
// nothing else.
bool Asked(int argc, char** argv);

// The whole command, with a QCoreApplication of its own where there is
// none: the export's exit status.
int Run(int argc, char** argv);

// The export itself. args are the arguments after the program's name; the
// rows go to the descriptor out, each fault as one line to err. Returns
// the exit status: 0 done, 1 the file could not be read or the rows not
// written, 2 the command line is wrong, 141 the reader of the output went
// away (nothing said: "| head" ends it so).
int Export(const QStringList& args, int out, int err);

} // namespace ringexport
