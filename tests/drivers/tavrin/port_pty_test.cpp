// tavrin's port table over pseudo-terminals: COMn is the link "comn" in a
// private folder (TERVOLAN_COM_DIR) to the slave side of a pty whose master
// side the test holds. No real serial device is ever touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/serial.h"
#include "port_layer.h"
#include "pty_com_link.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// COMn as a pseudo-terminal; its slave side stays open here, so the pty keeps
// its settings between opens.
using Pty = ptycom::PtyComLink;

class TavrinPorts : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        comDir_ = fs::temp_directory_path() /
                  ("tavrin_ports_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(comDir_);
        fs::create_directories(comDir_);
        setenv("TERVOLAN_COM_DIR", comDir_.string().c_str(), 1);
    }

    void TearDown() override {
        for (int32_t port = 1; port <= 9; ++port) tavrin::ClosePort(port);
        platform::SetMessageHook(nullptr);
        ptys_.clear();
        fs::remove_all(comDir_);
    }

    // Makes COMn a pty; returns its master side.
    Pty& AddPort(int n) {
        Pty& pty = ptys_.emplace_back();
        std::string error;
        EXPECT_TRUE(pty.Open(ptycom::ComLinkPath(comDir_.string(), n), &error)) << error;
        return pty;
    }

    static termios Settings(const Pty& pty) {
        termios t{};
        EXPECT_EQ(tcgetattr(pty.Slave(), &t), 0);
        return t;
    }

    // Bytes the port sent, as the other end of the line receives them.
    static std::vector<uint8_t> Receive(const Pty& pty, size_t count) {
        std::vector<uint8_t> got;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{pty.Master(), POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            uint8_t chunk[4096];
            const ssize_t n = read(pty.Master(), chunk, sizeof chunk);
            if (n > 0) got.insert(got.end(), chunk, chunk + n);
        }
        return got;
    }

    static bool WaitForWaiting(int32_t port, uint32_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (tavrin::BytesWaiting(port) != count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    fs::path comDir_;
    std::deque<Pty> ptys_;
};

TEST_F(TavrinPorts, NumbersOutsideOneToNineAreRefused) {
    AddPort(1);
    for (int32_t port : {0, 10, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(tavrin::OpenPort(port, 9600, 'N', 8, 1, 1), -1);
        EXPECT_EQ(tavrin::TestPort(port), -1);
        EXPECT_EQ(tavrin::ClosePort(port), 0);
        EXPECT_EQ(tavrin::GetPortHandle(port), nullptr);
        EXPECT_EQ(tavrin::BytesWaiting(port), 0u);
        EXPECT_EQ(tavrin::ReadByte(port), -1);
        const uint8_t byte = 0;
        EXPECT_EQ(tavrin::WriteBytes(port, &byte, 1), -1);
        EXPECT_FALSE(tavrin::PurgePort(port, platform::serial::kPurgeRxClear));
    }
}

TEST_F(TavrinPorts, MissingOrUnopenedPorts) {
    AddPort(4);
    // No such device: the system's "file not found" with bit 31 set.
    const int32_t notFound = tavrin::SystemErrorResult(platform::serial::kErrorFileNotFound);
    EXPECT_LT(notFound, 0);
    EXPECT_EQ(tavrin::OpenPort(5, 9600, 'N', 8, 1, 1), notFound);
    EXPECT_EQ(tavrin::TestPort(5), notFound);
    EXPECT_EQ(tavrin::GetPortHandle(5), nullptr);
    // A port that exists but was never opened by the layer.
    EXPECT_EQ(tavrin::ClosePort(4), 0);
    EXPECT_EQ(tavrin::WriteBytes(4, reinterpret_cast<const uint8_t*>("x"), 1), -1);
    EXPECT_EQ(tavrin::ReadByte(4), -1);
}

// A pseudo-terminal keeps the speed, the stop bits and the odd-parity flag of
// its settings (it forces 8 data bits and no parity enable): those show what
// the port was set to.
TEST_F(TavrinPorts, OpenAppliesTheSettingsAndCloseRestoresTheStateFound) {
    const Pty& pty = AddPort(2);
    termios before = Settings(pty);
    cfsetspeed(&before, B4800);
    before.c_cflag |= CSTOPB;
    ASSERT_EQ(tcsetattr(pty.Slave(), TCSANOW, &before), 0);

    const struct {
        int32_t baud;
        char parity;
        int32_t dataBits;
        int32_t stopBits;
        int32_t rtsToggle;
        speed_t speed;
    } cases[] = {
        {19200, 'o', 8, 2, 1, B19200},
        {9600, 'E', 7, 1, 0, B9600},
        {115200, 'N', 8, 1, 1, B115200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        // The RTS toggle that a pseudo-terminal cannot do is replaced, not
        // refused.
        ASSERT_EQ(tavrin::OpenPort(2, c.baud, c.parity, c.dataBits, c.stopBits, c.rtsToggle), 2);
        EXPECT_NE(tavrin::GetPortHandle(2), nullptr);
        const termios open = Settings(pty);
        EXPECT_EQ(cfgetospeed(&open), c.speed);
        EXPECT_EQ((open.c_cflag & PARODD) != 0, c.parity == 'o');
        EXPECT_EQ((open.c_cflag & CSTOPB) != 0, c.stopBits == 2);

        EXPECT_EQ(tavrin::ClosePort(2), 0);
        EXPECT_EQ(tavrin::GetPortHandle(2), nullptr);
        const termios after = Settings(pty);
        EXPECT_EQ(cfgetospeed(&after), B4800);
        EXPECT_NE(after.c_cflag & CSTOPB, 0u);
        EXPECT_EQ(tavrin::ClosePort(2), 0);  // nothing held any more
    }
}

TEST_F(TavrinPorts, ReopeningAHeldPortReplacesItsHandle) {
    AddPort(3);
    ASSERT_EQ(tavrin::OpenPort(3, 9600, 'N', 8, 1, 1), 3);
    ASSERT_EQ(tavrin::OpenPort(3, 19200, 'E', 8, 1, 1), 3);
    EXPECT_NE(tavrin::GetPortHandle(3), nullptr);
    EXPECT_EQ(tavrin::ClosePort(3), 0);
    // Nothing of the port is left held: it opens again from scratch.
    platform::serial::Handle again = platform::serial::Open(3, platform::serial::OpenMode::Plain);
    EXPECT_NE(again, nullptr);
    if (again != nullptr) platform::serial::Close(again);
}

TEST_F(TavrinPorts, TestPortLeavesTheTableAlone) {
    AddPort(6);
    EXPECT_EQ(tavrin::TestPort(6), 0);
    EXPECT_EQ(tavrin::GetPortHandle(6), nullptr);
    ASSERT_EQ(tavrin::OpenPort(6, 9600, 'N', 8, 1, 1), 6);
    EXPECT_EQ(tavrin::ClosePort(6), 0);
}

TEST_F(TavrinPorts, FindFreePortOffersOnlyCom1ToCom8) {
    const Pty& com9 = AddPort(9);
    const int watcher = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, com9.SlavePath().c_str(),
                                IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE),
              0);

    EXPECT_EQ(tavrin::FindFreePort(), -1);
    EXPECT_EQ(tavrin::GetPortHandle(9), nullptr);
    int opens = 0;
    int closes = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watcher, events, sizeof events)) > 0;) {
        for (char* p = events; p < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            opens += (event->mask & IN_OPEN) != 0;
            closes += (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) != 0;
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);

    AddPort(3);
    EXPECT_EQ(tavrin::FindFreePort(), 3);
    EXPECT_EQ(tavrin::GetPortHandle(3), nullptr);  // found, then let go
}

TEST_F(TavrinPorts, WriteBytesSendsEveryPieceInOrder) {
    const Pty& pty = AddPort(1);
    ASSERT_EQ(tavrin::OpenPort(1, 115200, 'N', 8, 1, 1), 1);
    const struct {
        int32_t length;
        int32_t result;
    } cases[] = {{0, 0}, {5, 0}, {1999, 0}, {2000, 1}, {4500, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> data(static_cast<size_t>(c.length));
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 256);
        std::vector<uint8_t> got;
        std::thread reader([&] { got = Receive(pty, data.size()); });
        EXPECT_EQ(tavrin::WriteBytes(1, data.data(), c.length), c.result);
        reader.join();
        EXPECT_EQ(got, data);
    }
    EXPECT_EQ(tavrin::WriteBytes(1, nullptr, 3), -1);
    EXPECT_EQ(tavrin::WriteBytes(1, reinterpret_cast<const uint8_t*>("x"), -1), -1);
}

int dispatched = 0;
void CountDispatch() { ++dispatched; }

TEST_F(TavrinPorts, ReadBytesDispatchesMessagesBetweenBytes) {
    const Pty& pty = AddPort(7);
    ASSERT_EQ(tavrin::OpenPort(7, 9600, 'N', 8, 1, 1), 7);
    const uint8_t sent[] = {0x01, 0x0A, 0x0D, 0xFF, 0x00};
    ASSERT_EQ(write(pty.Master(), sent, sizeof sent), static_cast<ssize_t>(sizeof sent));
    ASSERT_TRUE(WaitForWaiting(7, sizeof sent));

    dispatched = 0;
    platform::SetMessageHook(CountDispatch);
    uint8_t got[8] = {};
    EXPECT_EQ(tavrin::ReadBytes(7, got, 4), 4);
    EXPECT_EQ(dispatched, 4);
    EXPECT_EQ(tavrin::ReadByte(7), 0x00);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(sent, sent + 4));

    // Nothing more on the line: the read ends with -1 after the port's time-out.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tavrin::ReadBytes(7, got, 3), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(tavrin::ReadBytes(7, got, 0), 0);

    // A purge drops what is waiting.
    ASSERT_EQ(write(pty.Master(), sent, 3), 3);
    ASSERT_TRUE(WaitForWaiting(7, 3));
    EXPECT_TRUE(tavrin::PurgePort(7, platform::serial::kPurgeRxClear));
    EXPECT_EQ(tavrin::BytesWaiting(7), 0u);
}

// Settings the line cannot take fail as an invalid parameter, and leave
// nothing held: a port held before was let go by the retry of the open.
TEST_F(TavrinPorts, UnusableSettingsAreRefused) {
    AddPort(1);
    const int32_t invalid = tavrin::SystemErrorResult(platform::serial::kErrorInvalidParameter);
    const struct {
        int32_t baud;
        char parity;
        int32_t dataBits;
        int32_t stopBits;
    } cases[] = {
        {-5, 'N', 8, 1},   {0, 'N', 8, 1},    {9600, 'Z', 8, 1}, {9600, '\0', 8, 1},
        {9600, 'N', 9, 1}, {9600, 'N', 4, 1}, {9600, 'N', 8, 3}, {9600, 'N', 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.baud << " " << +c.parity << " " << c.dataBits << " " << c.stopBits);
        ASSERT_EQ(tavrin::OpenPort(1, 9600, 'N', 8, 1, 1), 1);
        EXPECT_EQ(tavrin::OpenPort(1, c.baud, c.parity, c.dataBits, c.stopBits, 1), invalid);
        EXPECT_EQ(tavrin::GetPortHandle(1), nullptr);
        EXPECT_EQ(tavrin::ClosePort(1), 0);
    }
    EXPECT_EQ(tavrin::OpenPort(1, 9600, 'N', 8, 1, 1), 1);
}

}  // namespace
