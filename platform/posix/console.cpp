/*
 * Terminal queries and stop signals natively: the first SIGINT, SIGTERM or SIGHUP only counts a
 * request, which StopRequested reports; a second one ends the process with status 130.
 */
#include "platform/console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "columns_variable.h"

namespace platform {
namespace {

std::atomic<int> stopRequests{0};

extern "C" void OnStopSignal(int) {
    // fetch_add returns the count before this signal, so the first one sees 0 and is only
    // recorded.
    if (stopRequests.fetch_add(1) >= 1) _exit(130);
}

}  // namespace

bool OutputIsAnsiTerminal() { return isatty(STDOUT_FILENO) != 0; }

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

uint32_t TerminalColumns() {
    winsize size{};
    // A width of 0 falls back to the environment as well.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col != 0) return size.ws_col;
    return ColumnsFromEnvironment();
}

void CatchStopRequests() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

bool StopRequested() { return stopRequests.load() != 0; }

void StopFinished() {}

}  // namespace platform
