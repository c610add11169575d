/*
 * Shows the wait cursor while a WaitCursor exists, then restores the previous one.
 */
#include "platform/cursor.h"

#include <windows.h>

namespace platform {

WaitCursor::WaitCursor() : previous_(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}

WaitCursor::~WaitCursor() { SetCursor(static_cast<HCURSOR>(previous_)); }

}  // namespace platform
