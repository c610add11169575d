/*
 * Runs a Body function on a Win32 thread owned by a Thread object. Start hands a heap Launch to
 * ThreadMain, which copies it, frees it and then calls the body. Join waits for the thread and
 * closes its handle. The destructor joins, so destroying a started Thread blocks until its body
 * returns.
 */
#include "platform/thread.h"

#include <windows.h>

namespace platform {

namespace {

struct Launch {
    Thread::Body body;
    void* argument;
};

DWORD WINAPI ThreadMain(LPVOID parameter) {
    const Launch launch = *static_cast<Launch*>(parameter);
    delete static_cast<Launch*>(parameter);
    launch.body(launch.argument);
    return 0;
}

HANDLE AsHandle(uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

Thread::~Thread() { Join(); }

bool Thread::Start(Body body, void* argument, ThreadPriority priority) {
    // Start fails for a null body, or when the Thread is already started and not yet joined.
    if (handle_ != 0 || body == nullptr) {
        return false;
    }
    auto* launch = new Launch{body, argument};
    // Suspended, so that the body starts at its final priority.
    HANDLE thread = CreateThread(nullptr, 0, ThreadMain, launch, CREATE_SUSPENDED, nullptr);
    if (thread == nullptr) {
        delete launch;
        return false;
    }
    if (priority == ThreadPriority::TimeCritical) {
        SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    }
    handle_ = reinterpret_cast<uintptr_t>(thread);
    ResumeThread(thread);
    return true;
}

void Thread::Join() {
    if (handle_ == 0) {
        return;
    }
    WaitForSingleObject(AsHandle(handle_), INFINITE);
    CloseHandle(AsHandle(handle_));
    handle_ = 0;
}

}  // namespace platform
