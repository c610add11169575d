// The lock around the stand-in's state. The win32-threads compiler has no
// std::mutex: a slim reader/writer lock there.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <mutex>
#endif

namespace applicomsim {

#if defined(_WIN32)
class StateLock {
public:
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};
#else
using StateLock = std::mutex;
#endif

}  // namespace applicomsim
