// The Win32 serial wrappers on COM ports that Wine maps to a pseudo-terminal
// pair: COM7 and COM8 are the two ends (linked by with_pty_pair.sh through
// socat), COM9 is mapped to a link that does not exist.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/thread.h"

namespace serial = platform::serial;

namespace {

constexpr int kPortA = 7;
constexpr int kPortB = 8;
constexpr int kAbsentPort = 9;

// Waits until port holds count received bytes (true) or 2 s pass.
bool WaitForBytes(serial::Handle port, uint32_t count) {
    const uint32_t start = platform::TickCount();
    serial::QueueStatus status{};
    while (platform::TickCount() - start < 2000) {
        if (serial::ClearErrors(port, nullptr, &status) && status.inQueue >= count) {
            return true;
        }
        platform::SleepMs(1);
    }
    return false;
}

void Configure(serial::Handle port, int number) {
    serial::LineState state{};
    ASSERT_TRUE(serial::GetState(port, state)) << serial::LastError();
    const std::string definition =
        "COM" + std::to_string(number) + ": baud=9600 parity=e data=8 stop=1";
    ASSERT_TRUE(serial::BuildState(definition.c_str(), state)) << serial::LastError();
    serial::LineSettings settings = serial::GetLineSettings(state);
    EXPECT_EQ(settings.baudRate, 9600u);
    EXPECT_EQ(settings.parity, 'E');
    EXPECT_EQ(settings.dataBits, 8);
    EXPECT_EQ(settings.stopBits, 1);
    serial::SetLineSettings(state, {19200, 'N', 8, 1});
    serial::SetBinaryMode(state, true);
    serial::SetParityCheck(state, false);
    serial::SetRtsControl(state, serial::RtsControl::Disable);
    ASSERT_TRUE(serial::SetState(port, state)) << serial::LastError();
    serial::LineState back{};
    ASSERT_TRUE(serial::GetState(port, back));
    EXPECT_EQ(serial::GetLineSettings(back).baudRate, 19200u);
    EXPECT_EQ(serial::GetLineSettings(back).parity, 'N');
    EXPECT_EQ(serial::GetRtsControl(back), serial::RtsControl::Disable);
    ASSERT_TRUE(serial::SetQueueSizes(port, 4096, 4096));
    ASSERT_TRUE(serial::SetTimeouts(port, {0xFFFFFFFFu, 0, 0, 0, 1000}));
    serial::Timeouts timeouts{};
    ASSERT_TRUE(serial::GetTimeouts(port, timeouts));
    EXPECT_EQ(timeouts.readInterval, 0xFFFFFFFFu);
    EXPECT_EQ(timeouts.writeTotalConstant, 1000u);
    ASSERT_TRUE(serial::Purge(port, serial::kPurgeTxAbort | serial::kPurgeRxAbort |
                                        serial::kPurgeTxClear | serial::kPurgeRxClear));
}

TEST(SerialWine, DevicePaths) {
    EXPECT_EQ(serial::DevicePath(1), "COM1");
    EXPECT_EQ(serial::DevicePath(12), "\\\\.\\COM12");
}

// A mapped port without its link: Wine 8 opens its stub device, on which
// every call fails (ERROR_INVALID_FUNCTION); nothing reaches a device.
TEST(SerialWine, UnlinkedPortReachesNoDevice) {
    serial::Handle port = serial::Open(kAbsentPort, serial::OpenMode::Plain);
    if (port != nullptr) {
        serial::LineState state{};
        EXPECT_FALSE(serial::GetState(port, state));
        EXPECT_FALSE(serial::Write(port, "x", 1, nullptr));
        serial::Close(port);
    }
}

// The machine's own serial devices get no COM number in the test prefix.
TEST(SerialWine, NoPortBeyondTheMappedOnes) {
    for (int number = 10; number <= 12; ++number) {
        EXPECT_EQ(serial::Open(number, serial::OpenMode::Plain), nullptr) << number;
    }
}

TEST(SerialWine, PlainWriteAndRead) {
    serial::Handle a = serial::Open(kPortA, serial::OpenMode::Plain);
    ASSERT_NE(a, nullptr) << serial::LastError();
    serial::Handle b = serial::Open(kPortB, serial::OpenMode::Plain);
    ASSERT_NE(b, nullptr) << serial::LastError();
    Configure(a, kPortA);
    Configure(b, kPortB);

    uint32_t written = 0;
    ASSERT_TRUE(serial::Write(a, "hello", 5, &written));
    EXPECT_EQ(written, 5u);
    ASSERT_TRUE(WaitForBytes(b, 5));
    char received[8] = {};
    uint32_t read = 0;
    ASSERT_TRUE(serial::Read(b, received, 5, &read));
    ASSERT_EQ(read, 5u);
    EXPECT_EQ(std::memcmp(received, "hello", 5), 0);

    // Purge drops what is waiting.
    ASSERT_TRUE(serial::Write(b, "xyz", 3, nullptr));
    ASSERT_TRUE(WaitForBytes(a, 3));
    ASSERT_TRUE(serial::Purge(a, serial::kPurgeRxClear));
    serial::QueueStatus status{};
    ASSERT_TRUE(serial::ClearErrors(a, nullptr, &status));
    EXPECT_EQ(status.inQueue, 0u);

    EXPECT_TRUE(serial::Close(a));
    EXPECT_TRUE(serial::Close(b));
}

struct Waiter {
    serial::Handle port;
    bool result = true;
    uint32_t events = 0;
    uint32_t error = 0;
    static void Run(void* self) {
        auto* w = static_cast<Waiter*>(self);
        w->result = serial::WaitEvent(w->port, &w->events);
        w->error = w->result ? 0 : serial::LastError();
    }
};

TEST(SerialWine, OverlappedEventsReadWriteAndEndedWaits) {
    serial::Handle a = serial::Open(kPortA, serial::OpenMode::Overlapped);
    ASSERT_NE(a, nullptr) << serial::LastError();
    serial::Handle b = serial::Open(kPortB, serial::OpenMode::Plain);
    ASSERT_NE(b, nullptr) << serial::LastError();
    Configure(a, kPortA);
    Configure(b, kPortB);
    // Needs the pty modem shim under Wine.
    EXPECT_TRUE(serial::SetRts(a, true)) << serial::LastError();
    EXPECT_TRUE(serial::SetRts(a, false)) << serial::LastError();

    // A received character ends the wait with EV_RXCHAR.
    ASSERT_TRUE(serial::SetEventMask(a, serial::kEventRxChar));
    {
        Waiter waiter{a};
        platform::Thread thread;
        ASSERT_TRUE(thread.Start(Waiter::Run, &waiter, platform::ThreadPriority::TimeCritical));
        platform::SleepMs(50);
        ASSERT_TRUE(serial::Write(b, "\x5A", 1, nullptr));
        thread.Join();
        EXPECT_TRUE(waiter.result) << waiter.error;
        EXPECT_TRUE(waiter.events & serial::kEventRxChar) << waiter.events;
    }

    // Overlapped read of what is waiting, and an overlapped write.
    ASSERT_TRUE(WaitForBytes(a, 1));
    unsigned char byte = 0;
    uint32_t count = 0;
    ASSERT_TRUE(serial::Read(a, &byte, 1, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(byte, 0x5A);
    ASSERT_TRUE(serial::Write(a, "\x01\x02", 2, &count));
    EXPECT_EQ(count, 2u);
    ASSERT_TRUE(WaitForBytes(b, 2));

    // The write left "transmit queue empty" to report.
    ASSERT_TRUE(serial::SetEventMask(a, serial::kEventRxChar | serial::kEventTxEmpty));
    uint32_t events = 0;
    ASSERT_TRUE(serial::WaitEvent(a, &events));
    EXPECT_EQ(events, serial::kEventTxEmpty);

    // SetEventMask(0) from another thread ends a pending wait.
    {
        Waiter waiter{a};
        platform::Thread thread;
        ASSERT_TRUE(thread.Start(Waiter::Run, &waiter, platform::ThreadPriority::Normal));
        platform::SleepMs(100);
        const uint32_t start = platform::TickCount();
        ASSERT_TRUE(serial::SetEventMask(a, 0));
        thread.Join();
        EXPECT_LT(platform::TickCount() - start, 1000u);
        EXPECT_FALSE(waiter.result);
        EXPECT_EQ(waiter.error, serial::kErrorOperationAborted);
    }

    // Close from another thread ends a pending wait too.
    ASSERT_TRUE(serial::SetEventMask(a, serial::kEventRxChar));
    {
        Waiter waiter{a};
        platform::Thread thread;
        ASSERT_TRUE(thread.Start(Waiter::Run, &waiter, platform::ThreadPriority::Normal));
        platform::SleepMs(100);
        EXPECT_TRUE(serial::Close(a));
        thread.Join();
        EXPECT_FALSE(waiter.result);
        EXPECT_EQ(waiter.error, serial::kErrorOperationAborted);
    }
    EXPECT_TRUE(serial::Close(b));
}

}  // namespace
