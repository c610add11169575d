#include "platform/messages.h"

#include <windows.h>

namespace platform {

void* ActiveWindow() { return GetActiveWindow(); }

bool DispatchPendingMessage() {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        return false;
    }
    DispatchMessageA(&message);
    return true;
}

// Windows has a real message queue: the hook exists for the native build only.
void SetMessageHook(MessageHook) {}

}  // namespace platform
