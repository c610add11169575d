// The monitor on pseudo-terminals: relaying between a driver's side and a
// multi-drop line of our scriptable slaves (bytes passed on unchanged, both
// directions decoded), and listening on a port that only hears the line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "line_device.h"
#include "line_tap.h"
#include "modbus_crc.h"
#include "monitor_run.h"
#include "pty_com_link.h"
#include "scripted_slave.h"
#include "temp_dir.h"

namespace {

std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes) {
    linecodec::AppendModbusCrc(bytes);
    return bytes;
}

// Reads until `count` bytes came or timeoutMs passed.
std::vector<uint8_t> ReadBytes(int fd, size_t count, int timeoutMs) {
    std::vector<uint8_t> bytes;
    while (bytes.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) break;
        uint8_t buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// A monitor run on its own thread, its output in memory.
class MonitorThread {
public:
    MonitorThread(linemon::LineTap& tap, const linemon::MonitorOptions& options) {
        out_ = open_memstream(&text_, &size_);
        thread_ = std::thread(
            [&tap, options, this] { result_ = linemon::RunMonitor(tap, options, control_, out_); });
    }
    // Ends the run; its output.
    std::string Stop() {
        control_.stop = true;
        thread_.join();
        std::fclose(out_);
        const std::string text(text_, size_);
        std::free(text_);
        return text;
    }
    const linemon::MonitorResult& Result() const { return result_; }

private:
    linemon::MonitorControl control_;
    linemon::MonitorResult result_;
    char* text_ = nullptr;
    size_t size_ = 0;
    std::FILE* out_ = nullptr;
    std::thread thread_;
};

linemon::ExchangeCounts Row(const linemon::MonitorResult& result, int slave, int function) {
    const auto found = result.statistics.Rows().find({slave, function});
    return found == result.statistics.Rows().end() ? linemon::ExchangeCounts{} : found->second;
}

TEST(LineTap, RelaysAMultiDropLineAndDecodesBothDirections) {
    testsupport::TempDir dir("linemon_relay");
    modbussim::SlaveConfig healthy;
    healthy.slave = 1;
    modbussim::SlaveConfig silent;
    silent.slave = 2;
    silent.behaviour = modbussim::Behaviour::Silent;
    modbussim::ScriptedSlave line(dir.File("device-com3"), {healthy, silent});
    line.SetHolding(1, 0, 0x2000);

    const linecodec::LineFormat format{19200, 'N', 8, 1};
    std::string error;
    const int device = linemon::OpenLineDevice(dir.File("device-com3"), format, false, &error);
    ASSERT_GE(device, 0) << error;
    ptycom::PtyComLink driverSide;
    ASSERT_TRUE(driverSide.Open(dir.File("com3"), &error)) << error;
    linemon::LineTap tap = linemon::LineTap::Relay(driverSide.Master(), device);
    ASSERT_TRUE(tap.Start(&error)) << error;
    linemon::MonitorOptions options;
    options.format = format;
    options.replyTimeoutUs = 100'000;
    MonitorThread monitor(tap, options);

    // The test plays the driver on com3.
    const int driver = open(dir.File("com3").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(driver, 0);
    const std::vector<uint8_t> toSlave1 = WithCrc({1, 3, 0, 0, 0, 1});
    ASSERT_EQ(write(driver, toSlave1.data(), toSlave1.size()), 8);
    EXPECT_EQ(ReadBytes(driver, 7, 1000), WithCrc({1, 3, 2, 0x20, 0x00}));
    usleep(5000);
    const std::vector<uint8_t> toSlave2 = WithCrc({2, 3, 0, 0, 0, 1});
    ASSERT_EQ(write(driver, toSlave2.data(), toSlave2.size()), 8);
    EXPECT_TRUE(ReadBytes(driver, 1, 250).empty());

    const std::string output = monitor.Stop();
    close(driver);
    tap.Stop();
    close(device);
    EXPECT_EQ(line.LastRequest(1), toSlave1);
    EXPECT_EQ(line.LastRequest(2), toSlave2);
    EXPECT_NE(output.find(" req 01 03 00 00 00 01 84 0A  slave 1 read holding registers 0 (1)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(" rep 01 03 02 20 00"), std::string::npos) << output;
    EXPECT_NE(output.find("slave 2 3 read holding registers: no reply (time-out"),
              std::string::npos)
        << output;
    const linemon::MonitorResult& result = monitor.Result();
    EXPECT_EQ(Row(result, 1, 3).replies, 1u);
    EXPECT_EQ(Row(result, 2, 3).noReply, 1u);
    EXPECT_EQ(result.relay.bytesToDevice, 16u);
    EXPECT_EQ(result.relay.bytesToMaster, 7u);
}

// Bytes waiting to be read at fd.
int UnreadBytes(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

TEST(LineTap, ListensWithoutWritingAndRefusesAPortInUse) {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    std::string error;
    const linecodec::LineFormat format{9600, 'N', 8, 1};
    {
        // A driver holds the port: listening there would take its bytes.
        const int held = open(name, O_RDWR | O_NOCTTY);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        EXPECT_LT(linemon::OpenLineDevice(name, format, true, &error), 0);
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
        close(held);
    }
    const int port = linemon::OpenLineDevice(name, format, true, &error);
    ASSERT_GE(port, 0) << error;
    linemon::LineTap tap = linemon::LineTap::Listen(port);
    ASSERT_TRUE(tap.Start(&error)) << error;
    linemon::MonitorOptions options;
    options.format = format;
    options.json = true;
    MonitorThread monitor(tap, options);

    // What the wire carries: a request, its reply after 10 ms.
    const std::vector<uint8_t> request = WithCrc({5, 4, 0, 10, 0, 1});
    const std::vector<uint8_t> reply = WithCrc({5, 4, 2, 0x12, 0x34});
    ASSERT_EQ(write(master, request.data(), request.size()), 8);
    // The reply follows once the tap has taken the request (a busy machine
    // may leave its thread asleep for longer than the 10 ms between them).
    for (int i = 0; i < 2000 && UnreadBytes(port) > 0; ++i) usleep(1'000);
    usleep(10'000);
    ASSERT_EQ(write(master, reply.data(), reply.size()), 7);
    usleep(30'000);
    const std::string output = monitor.Stop();
    tap.Stop();
    // Nothing was written back to the line.
    EXPECT_TRUE(ReadBytes(master, 1, 20).empty());
    close(port);
    close(master);
    close(slave);
    EXPECT_NE(output.find("\"source\":\"line\",\"role\":\"request\",\"hex\":\"05 04 00 0A 00 01"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("\"role\":\"reply\""), std::string::npos) << output;
    EXPECT_NE(output.find("\"event\":\"statistics\""), std::string::npos) << output;
    const linemon::ExchangeCounts row = Row(monitor.Result(), 5, 4);
    EXPECT_EQ(row.requests, 1u);
    EXPECT_EQ(row.replies, 1u);
    EXPECT_GT(row.worstResponseUs, 1'000);  // 10 ms apart, read by a thread that may be late
}

}  // namespace
