#pragma once

namespace platform {

// The active window of the calling thread (the owner of message boxes and
// dialogs), or nullptr when there is none (always natively).
void* ActiveWindow();

// Dispatches one pending window message of the calling thread, if any
// (without translating it). Returns true when one was dispatched.
bool DispatchPendingMessage();

// Natively there is no message queue; a test can install a function that plays
// the part of a window message dispatched at that point.
using MessageHook = void (*)();
void SetMessageHook(MessageHook hook);

}  // namespace platform
