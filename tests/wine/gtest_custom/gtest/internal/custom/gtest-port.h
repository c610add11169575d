// GoogleTest's customisation point, used by the win32 build only (placed
// before GoogleTest's own include folder by cmake/Testing.cmake).
//
// The win32-threads mingw-w64 compiler has no std::mutex nor
// std::condition_variable, which GoogleTest's Notification uses; everything
// else of its Windows threading is Win32. Notification only synchronises
// GoogleTest's own thread helpers: a polite spin is enough.
#pragma once

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { __atomic_store_n(&notified_, true, __ATOMIC_RELEASE); }
    void WaitForNotification() {
        while (!__atomic_load_n(&notified_, __ATOMIC_ACQUIRE)) {
            __builtin_ia32_pause();
        }
    }

private:
    bool notified_ = false;
};

}  // namespace internal
}  // namespace testing
