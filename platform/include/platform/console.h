// The console a command-line program runs in: whether its output is a
// terminal that takes ANSI codes, how wide that terminal is, and the user's
// requests to stop (Ctrl-C, SIGTERM, the console window closed).
#pragma once

#include <cstdint>

namespace platform {

// Standard output is a terminal that understands ANSI cursor and erase codes
// (natively any terminal; on Windows a console that accepts virtual-terminal
// sequences, which are switched on here).
bool OutputIsAnsiTerminal();

// Standard input is a terminal (or a console) that a user types into.
bool InputIsTerminal();

// Columns of the terminal of standard output (TIOCGWINSZ, the console's
// window), else the number in COLUMNS, else 0 (unknown). Asked again at each
// call, so that a resized window is followed.
uint32_t TerminalColumns();

// From now on a request to stop (natively SIGINT, SIGTERM and SIGHUP; on
// Windows Ctrl-C, Ctrl-Break and the console window closing) no longer ends
// the process: StopRequested() becomes true and the program ends its work
// itself. A second request ends the process at once with status 130.
// On Windows a closing console waits for StopFinished() (the system allows
// about five seconds) so that the program can end cleanly.
void CatchStopRequests();
bool StopRequested();
void StopFinished();

}  // namespace platform
