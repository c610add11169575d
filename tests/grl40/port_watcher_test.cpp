// The watcher of an open box port keeps watching after a wait that failed,
// until it is stopped.
#include "port_watcher.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/serial.h"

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
    char dir[] = "/tmp/grl40-watcher-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("TERVOLAN_COM_DIR", dir, 1);
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    const std::string link = std::string(dir) + "/com4";
    ASSERT_EQ(symlink(name, link.c_str()), 0);
    serial::Handle port = serial::Open(4, serial::OpenMode::Overlapped);
    ASSERT_NE(port, nullptr);

    grl40::PortWatcher watcher;
    ASSERT_TRUE(watcher.Start(port));
    // Bytes keep coming (the first ones may arrive before it sets its events).
    auto sees = [&](uint32_t before) {
        return Eventually([&] {
            const uint8_t byte = 0x55;
            if (write(master, &byte, 1) != 1) return false;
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
    close(slave);
    close(master);
    unlink(link.c_str());
    rmdir(dir);
}

}  // namespace
