// A paced line: characters of the framing's bits, the slave's turnaround of
// one frame silence after the request's end (1750 us above 19200 baud), and
// the turnaround it reports, which must fit in the time the master saw.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "pty_link.h"
#include "scripted_slave.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(PacedLine, CharacterBitsAndFrameSilence) {
    EXPECT_EQ(modbussim::FramingBits("8N1"), 10u);
    EXPECT_EQ(modbussim::FramingBits("8E1"), 11u);
    EXPECT_EQ(modbussim::FramingBits("8o1"), 11u);
    EXPECT_EQ(modbussim::FramingBits("8N2"), 11u);
    EXPECT_EQ(modbussim::FramingBits("7E2"), 11u);
    for (const char* bad : {"", "8N", "8X1", "9N1", "8N3", "8N1 "}) {
        EXPECT_EQ(modbussim::FramingBits(bad), 0u) << bad;
    }
    EXPECT_EQ(modbussim::LineSilenceUs(9600, 10), 3646);
    EXPECT_EQ(modbussim::LineSilenceUs(9600, 11), 4011);
    EXPECT_EQ(modbussim::LineSilenceUs(19200, 10), 1823);
    EXPECT_EQ(modbussim::LineSilenceUs(38400, 11), 1750);
    EXPECT_EQ(modbussim::LineSilenceUs(115200, 10), 1750);
    EXPECT_EQ(modbussim::LineTimeUs(8, 9600, 11), 9167);
}

// A request and its whole reply, timed from the request's hand-over to the
// reply's last byte.
double AskMs(const std::string& path, size_t replyLength) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(fd, 0);
    std::vector<uint8_t> request{1, 3, 0, 0, 0, 1};
    modbussim::AppendCrc(request);
    const auto start = Clock::now();
    EXPECT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    size_t got = 0;
    while (got < replyLength) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) break;
        uint8_t buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    close(fd);
    EXPECT_EQ(got, replyLength);
    return ms;
}

TEST(PacedLine, ReplyComesAfterTheRequestTheSilenceAndItsOwnLineTime) {
    struct Case {
        uint32_t baud;
        const char* framing;
    };
    for (const Case c : {Case{9600, "8N1"}, Case{9600, "8E1"}, Case{115200, "8N1"}}) {
        SCOPED_TRACE(std::to_string(c.baud) + " " + c.framing);
        testsupport::TempDir dir("modbus_paced");
        modbussim::SlaveConfig config;
        config.baud = c.baud;
        config.characterBits = modbussim::FramingBits(c.framing);
        modbussim::ScriptedSlave slave(dir.File("com1"), config);
        const int64_t silenceUs = modbussim::LineSilenceUs(c.baud, config.characterBits);
        // 8 bytes of request, the silence, 7 bytes of reply.
        const int64_t expectedUs = modbussim::LineTimeUs(8, c.baud, config.characterBits) +
                                   silenceUs +
                                   modbussim::LineTimeUs(7, c.baud, config.characterBits);
        const double expectedMs = static_cast<double>(expectedUs) / 1000.0;
        const double ms = AskMs(dir.File("com1"), 7);
        EXPECT_GE(ms, expectedMs - 0.05);
        EXPECT_LT(ms, expectedMs + 30);  // a loaded machine

        const auto waitStart = Clock::now();
        while (slave.Counters().turnaroundsMeasured == 0 &&
               Clock::now() - waitStart < std::chrono::seconds(1)) {
            usleep(1000);
        }
        const modbussim::SlaveCounters counters = slave.Counters();
        ASSERT_EQ(counters.turnaroundsMeasured, 1u);
        EXPECT_GE(counters.turnaroundUsTotal, silenceUs - 1);
        EXPECT_LT(counters.turnaroundUsTotal, silenceUs + 20000);
        EXPECT_EQ(counters.longestTurnaroundUs, counters.turnaroundUsTotal);
        // The reported turnaround never makes the line look slower than it
        // was: request, turnaround and reply fit in what the master saw.
        const int64_t accountedUs = modbussim::LineTimeUs(8, c.baud, config.characterBits) +
                                    counters.turnaroundUsTotal +
                                    modbussim::LineTimeUs(7, c.baud, config.characterBits);
        EXPECT_LE(static_cast<double>(accountedUs) / 1000.0, ms + 0.05);
    }
}

}  // namespace
