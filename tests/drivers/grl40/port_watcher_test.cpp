// The watcher of an open box port keeps watching after a wait that failed,
// until it is stopped.
#include "port_watcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/serial.h"
#include "pty_com_link.h"
#include "temp_dir.h"

namespace {

namespace serial = platform::serial;
using std::chrono::milliseconds;

template <class Condition>
bool Eventually(Condition condition, int limitMs = 2000) {
    for (int waited = 0; waited < limitMs; waited += 5) {
        if (condition()) return true;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return condition();
}

TEST(PortWatcher, WaitsAgainAfterAFailedWaitUntilStopped) {
    testsupport::TempDir dir("grl40_watcher");
    setenv("TERVOLAN_COM_DIR", dir.Path().c_str(), 1);
    ptycom::PtyComLink line;
    ASSERT_TRUE(line.Open(ptycom::ComLinkPath(dir.Path().string(), 4)));
    serial::Handle port = serial::Open(4, serial::OpenMode::Overlapped);
    ASSERT_NE(port, nullptr);

    grl40::PortWatcher watcher;
    ASSERT_TRUE(watcher.Start(port));
    // Bytes keep coming (the first ones may arrive before it sets its events).
    auto sees = [&](uint32_t before) {
        return Eventually([&] {
            const uint8_t byte = 0x55;
            if (write(line.Master(), &byte, 1) != 1) return false;
            return watcher.EventsSeen() > before;
        });
    };
    EXPECT_TRUE(sees(0));

    // Something other than Stop ends its wait (here the mask set to 0, as a
    // driver or a port problem may): it waits again and sees what comes next,
    // time after time.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const uint32_t failed = watcher.FailedWaits();
        serial::SetEventMask(port, 0);
        EXPECT_TRUE(Eventually([&] { return watcher.FailedWaits() > failed; }));
        EXPECT_TRUE(sees(watcher.EventsSeen()));
    }
    EXPECT_TRUE(watcher.Running());

    EXPECT_TRUE(watcher.EndWait(1000));
    watcher.Join();
    serial::Close(port);
}

}  // namespace
