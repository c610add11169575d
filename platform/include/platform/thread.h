#pragma once

#include <cstdint>

namespace platform {

enum class ThreadPriority { Normal, TimeCritical };

// A joinable thread. Not copyable; the owner joins before destroying it.
class Thread {
public:
    using Body = void (*)(void* argument);

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // False when the thread could not be started.
    bool Start(Body body, void* argument, ThreadPriority priority);
    // Waits for the body to return. Does nothing when not started.
    void Join();
    bool Started() const { return handle_ != 0; }

private:
    uintptr_t handle_ = 0;
};

}  // namespace platform
