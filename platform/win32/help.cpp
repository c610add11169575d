/*
 * Passes a help request to WinHelpA and returns true only when the system accepts it.
 */
#include <windows.h>

#include "system_help.h"

namespace platform {

bool SystemOpenHelp(void* owner, const char* file, HelpCommand command, uint32_t data) {
    return WinHelpA(static_cast<HWND>(owner), file, static_cast<UINT>(command), data) != FALSE;
}

}  // namespace platform
