/*
 * No native message queue: there is never an active window, and a dispatch only runs a test's
 * hook, counted as dispatched.
 */
#include "platform/messages.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<MessageHook> hook_{nullptr};
}

void* ActiveWindow() { return nullptr; }

bool DispatchPendingMessage() {
    MessageHook hook = hook_.load();
    if (hook == nullptr) return false;
    hook();
    return true;
}

void SetMessageHook(MessageHook hook) { hook_.store(hook); }

}  // namespace platform
