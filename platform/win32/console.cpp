#include "platform/console.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "columns_variable.h"

namespace platform {
namespace {

std::atomic<int> stopRequests{0};
std::atomic<bool> finished{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (stopRequests.fetch_add(1) >= 1) ExitProcess(130);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The process ends when this returns: give the program the time
            // the system allows to end its work first.
            stopRequests.fetch_add(1);
            for (int waited = 0; waited < 4500 && !finished.load(); waited += 10) Sleep(10);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

bool OutputIsAnsiTerminal() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) return false;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    return SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != FALSE;
}

bool InputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE;
}

uint32_t TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
        const int width = info.srWindow.Right - info.srWindow.Left + 1;
        if (width > 0) return static_cast<uint32_t>(width);
    }
    return ColumnsFromEnvironment();
}

void CatchStopRequests() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool StopRequested() { return stopRequests.load() != 0; }

void StopFinished() { finished.store(true); }

}  // namespace platform
