// The small Win32 wrappers of the platform layer, under Wine. windows.h comes
// before the platform's headers, as in every dialog file: none of their names
// may clash with its macros.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/clock.h"
#include "platform/library.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/thread.h"

namespace {

// Wine's tick counter advances in steps of about 16 ms.
TEST(PlatformWin32, SleepAdvancesTheTickCount) {
    const uint32_t start = platform::TickCount();
    platform::SleepMs(100);
    const uint32_t elapsed = platform::TickCount() - start;
    // The 100 ms sleep may read as little as 80 ms because of the coarse tick steps.
    EXPECT_GE(elapsed, 80u);
    EXPECT_LT(elapsed, 1000u);
}

// The microsecond clock moves in steps far below a character time at 115200
// baud (87 us), and agrees with a sleep.
TEST(PlatformWin32, MicrosecondCountIsFineAndMonotonic) {
    const uint64_t start = platform::MicrosecondCount();
    uint64_t next = start;
    // Spins until the counter changes, giving up after a million reads.
    for (int i = 0; i < 1000000 && next == start; ++i) next = platform::MicrosecondCount();
    EXPECT_GT(next, start);
    // One step of the counter must be under 50 us, below the 87 us character time at 115200 baud.
    EXPECT_LT(next - start, 50u);
    platform::SleepMs(20);
    const uint64_t elapsed = platform::MicrosecondCount() - start;
    // The 20 ms sleep must show up as at least 15 ms on the microsecond clock.
    EXPECT_GE(elapsed, 15000u);
    EXPECT_LT(elapsed, 500000u);
}

// Filled in from inside the thread. A priority of -99 means Run never ran.
struct Seen {
    int priority = -99;
    DWORD thread = 0;
    // Has the void(void*) shape that Thread::Start takes.
    static void Run(void* self) {
        auto* seen = static_cast<Seen*>(self);
        seen->priority = GetThreadPriority(GetCurrentThread());
        seen->thread = GetCurrentThreadId();
    }
};

TEST(PlatformWin32, ThreadsRunAtTheAskedPriorityAndJoin) {
    Seen critical;
    Seen normal;
    {
        platform::Thread a;
        platform::Thread b;
        ASSERT_TRUE(a.Start(Seen::Run, &critical, platform::ThreadPriority::TimeCritical));
        ASSERT_TRUE(b.Start(Seen::Run, &normal, platform::ThreadPriority::Normal));
        EXPECT_TRUE(a.Started());
        // Start on a thread that is already running returns false and starts nothing.
        EXPECT_FALSE(a.Start(Seen::Run, &critical, platform::ThreadPriority::Normal));
        a.Join();
        // Join clears Started.
        EXPECT_FALSE(a.Started());
    }  // b joined by its destructor
    EXPECT_EQ(critical.priority, THREAD_PRIORITY_TIME_CRITICAL);
    EXPECT_EQ(normal.priority, THREAD_PRIORITY_NORMAL);
    // The thread's id must differ from the caller's, so Run really ran on a new thread.
    EXPECT_NE(critical.thread, GetCurrentThreadId());
}

TEST(PlatformWin32, LibraryLoadsResolvesAndExplainsFailures) {
    platform::Library library;
    // A failed Load leaves nothing loaded, and Error names the file and the Win32 error code.
    EXPECT_FALSE(library.Load("no_such_driver.dio"));
    EXPECT_FALSE(library.Loaded());
    EXPECT_NE(library.Error().find("no_such_driver.dio"), std::string::npos) << library.Error();
    EXPECT_NE(library.Error().find("error 126"), std::string::npos) << library.Error();

    ASSERT_TRUE(library.Load("kernel32.dll")) << library.Error();
    EXPECT_NE(library.Symbol("GetTickCount"), nullptr);
    EXPECT_EQ(library.Symbol("NoSuchFunction"), nullptr);
    // After Unload, Symbol gives null even for a name that resolved before.
    library.Unload();
    EXPECT_FALSE(library.Loaded());
    EXPECT_EQ(library.Symbol("GetTickCount"), nullptr);
}

// The number of WM_APP + 1 messages that Record has handled.
UINT gDispatched = 0;
LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP + 1) {
        ++gDispatched;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(PlatformWin32, DispatchesOnePendingMessageAtATime) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Record;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PlatformWin32Test";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    // HWND_MESSAGE makes a message-only window, which needs no visible display.
    HWND window = CreateWindowExA(0, "PlatformWin32Test", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    // Drains any messages already queued, so the count below starts from a known empty queue.
    while (platform::DispatchPendingMessage()) {
    }
    gDispatched = 0;
    PostMessageA(window, WM_APP + 1, 0, 0);
    PostMessageA(window, WM_APP + 1, 0, 0);
    // Each call dispatches exactly one of the two messages posted.
    EXPECT_TRUE(platform::DispatchPendingMessage());
    EXPECT_EQ(gDispatched, 1u);
    EXPECT_TRUE(platform::DispatchPendingMessage());
    EXPECT_EQ(gDispatched, 2u);
    // Once the queue is empty it returns false.
    EXPECT_FALSE(platform::DispatchPendingMessage());
    DestroyWindow(window);
}

TEST(PlatformWin32, ModuleHandleAndMissingStrings) {
    platform::SetModuleHandle(GetModuleHandleA(nullptr));
    EXPECT_EQ(platform::ModuleHandle(), GetModuleHandleA(nullptr));
    char buffer[16] = "unchanged";
    // This test program has no string table, so the call returns 0 and empties the buffer.
    EXPECT_EQ(platform::LoadStringResource(1, buffer, sizeof buffer), 0);  // no table, no resource
    EXPECT_STREQ(buffer, "");
    // Clears the module handle so later tests don't see this one.
    platform::SetModuleHandle(nullptr);
}

}  // namespace
