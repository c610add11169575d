// Several slaves on one line: each answers its own number from its own
// registers with its own behaviour, a broadcast reaches them all unanswered,
// and one number twice is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "pty_link.h"
#include "scripted_slave.h"
#include "temp_dir.h"

namespace {

// Writes a request on the master's end of the line: the driver's side, here
// the slave side of the pseudo-terminal opened by path.
class Master {
public:
    explicit Master(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {}
    ~Master() { close(fd_); }
    std::vector<uint8_t> Ask(std::vector<uint8_t> request, int timeoutMs = 300) {
        modbussim::AppendCrc(request);
        EXPECT_EQ(write(fd_, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        std::vector<uint8_t> reply;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, reply.empty() ? timeoutMs : 20) <= 0) break;
            uint8_t buffer[64];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            reply.insert(reply.end(), buffer, buffer + n);
        }
        return reply;
    }

private:
    int fd_;
};

std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes) {
    modbussim::AppendCrc(bytes);
    return bytes;
}

TEST(MultiDropLine, EachSlaveItsOwnRegistersAndBehaviour) {
    testsupport::TempDir dir("modbus_multidrop");
    modbussim::SlaveConfig one, two, three;
    one.slave = 1;
    two.slave = 2;
    two.behaviour = modbussim::Behaviour::Silent;
    three.slave = 3;
    three.behaviour = modbussim::Behaviour::Exception;
    three.exceptionCode = 4;
    modbussim::ScriptedSlave line(dir.File("com1"), {one, two, three});
    line.SetHolding(1, 5, 0x1111);
    line.SetHolding(2, 5, 0x2222);

    Master master(dir.File("com1"));
    EXPECT_EQ(master.Ask({1, 3, 0, 5, 0, 1}), WithCrc({1, 3, 2, 0x11, 0x11}));
    EXPECT_TRUE(master.Ask({2, 3, 0, 5, 0, 1}, 100).empty());
    EXPECT_EQ(master.Ask({3, 3, 0, 5, 0, 1}), WithCrc({3, 0x83, 4}));
    EXPECT_TRUE(master.Ask({4, 3, 0, 5, 0, 1}, 100).empty());  // nobody there
    // A broadcast write reaches every slave's registers, and none answers.
    EXPECT_TRUE(master.Ask({0, 6, 0, 9, 0xAB, 0xCD}, 100).empty());
    EXPECT_EQ(line.Holding(1, 9), 0xABCD);
    EXPECT_EQ(line.Holding(2, 9), 0xABCD);
    EXPECT_EQ(line.Holding(3, 9), 0xABCD);
    // Slave 2's register was never slave 1's.
    EXPECT_EQ(line.Holding(2, 5), 0x2222);
    EXPECT_EQ(line.Counters(1).requests, 2u);
    EXPECT_EQ(line.Counters(1).replies, 1u);
    EXPECT_EQ(line.Counters(2).replies, 0u);
    EXPECT_EQ(line.Counters(3).replies, 1u);
}

TEST(MultiDropLine, OneNumberTwiceIsRefused) {
    testsupport::TempDir dir("modbus_multidrop_twice");
    modbussim::SlaveConfig a, b;
    a.slave = b.slave = 4;
    EXPECT_THROW(modbussim::ScriptedSlave(dir.File("com1"), {a, b}), std::invalid_argument);
}

}  // namespace
