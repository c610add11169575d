// The silence between frames: no frame starts less than 3.5 characters after
// the last byte sent or received on its port, whichever instance sent or
// received it; and our paced slave's check that reports a frame that does.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "exchange_cycle.h"
#include "list_helpers.h"
#include "platform/clock.h"
#include "port_layer.h"
#include "pty_com_link.h"
#include "scripted_slave.h"
#include "temp_dir.h"
#include "test_host.h"
#include "wire_fixture.h"

namespace tavrintest {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

tavrin::RequestEntry* AddRead(tavrin::TavrinInstance& record, uint8_t slave, int32_t var) {
    tavrin::RequestEntry* read = AddRequest(record);
    read->numescl = slave;
    read->numfonc = 3;
    read->varexe = var;
    read->nbvar = 1;
    read->typevarexe = 4;
    read->timeout = 1000;
    return read;
}

// At 1200 baud the windows are wide enough for a busy machine: a character
// is 8.33 ms, the silence 29.2 ms, an 8-byte request 66.7 ms on the line.
class LineSilenceTest : public WireTest {
protected:
    static constexpr double kSilenceMs = 3.5 * 10 * 1000 / 1200;
    static constexpr double kRequestMs = 8 * 10 * 1000.0 / 1200;

    void SetUp() override {
        WireTest::SetUp();
        instance_.speed = 1200;
        other_ = instance_;  // the same port, its own lists
        other_.hostWord = 2;
        AddRead(instance_, 1, 0);
        AddRead(other_, 1, 1);
        ASSERT_EQ(tavrin::StartExchange(Driver()), kPort);
        ASSERT_EQ(tavrin::StartExchange(reinterpret_cast<framework::DriverInstance*>(&other_)),
                  kPort);
        // Both cross their empty initialisation and watch-dog passes.
        for (int i = 0; i < 2; ++i) {
            tavrin::ExchangeStep(instance_, host_.context(), 3);
            tavrin::ExchangeStep(other_, host_.context(), 3);
        }
        ASSERT_EQ(+instance_.phase, 2);
        ASSERT_EQ(+other_.phase, 2);
    }
    void TearDown() override {
        tavrintest::ClearLists(other_);
        WireTest::TearDown();
    }
    // One step of the other instance; true when it sent a frame.
    bool OtherStep() {
        const bool idle = other_.expectedLength == 0;
        tavrin::ExchangeStep(other_, host_.context(), 3);
        return idle && other_.expectedLength != 0;
    }
    // Waits for the line's silence; the milliseconds it took.
    double WaitSilent() {
        const auto start = Clock::now();
        while (!tavrin::LineSilent(kPort) && MsSince(start) < 1000) usleep(100);
        return MsSince(start);
    }

    tavrin::TavrinInstance other_{};
};

TEST_F(LineSilenceTest, SharedByTheInstancesOfAPortAfterBytesSentAndReceived) {
    EXPECT_EQ(tavrin::LineSilenceUs(kPort), 29167u);
    // The first instance sends: the line carries its request, then the silence.
    const auto sent = Clock::now();
    ASSERT_TRUE(Step());
    EXPECT_FALSE(OtherStep());
    EXPECT_FALSE(tavrin::LineSilent(kPort));

    // The slave answers at once: the reply's bytes start the silence again
    // when the receiver sees them.
    const std::vector<uint8_t> request = link_->ReadFrame(500, 1);
    ASSERT_EQ(request.size(), 8u);
    link_->Write(NormalReply(request));
    ASSERT_TRUE(WaitWaiting(7));
    Step();
    ASSERT_EQ(+instance_.expectedLength, 0);  // complete
    const auto received = Clock::now();
    EXPECT_FALSE(OtherStep());
    EXPECT_EQ(host_.Word(0), 0x0100);

    // The request's line time is still running: the silence ends after it.
    const double waited = WaitSilent();
    EXPECT_GE(MsSince(sent), kRequestMs + kSilenceMs - 0.1);
    EXPECT_GE(MsSince(received), kSilenceMs - 0.1);
    EXPECT_LT(waited, kRequestMs + kSilenceMs + 50);
    ASSERT_TRUE(OtherStep());
    EXPECT_EQ(link_->ReadFrame(500, 1), WithCrc({1, 3, 0, 0, 0, 1}));
}

TEST_F(LineSilenceTest, AReplySeenLaterStartsTheSilenceFromThen) {
    ASSERT_TRUE(Step());
    const std::vector<uint8_t> request = link_->ReadFrame(500, 1);
    // The reply comes long after the request has left the line.
    usleep(static_cast<useconds_t>((kRequestMs + kSilenceMs + 20) * 1000));
    EXPECT_TRUE(tavrin::LineSilent(kPort));
    link_->Write(NormalReply(request));
    ASSERT_TRUE(WaitWaiting(7));
    Step();
    const auto received = Clock::now();
    EXPECT_FALSE(tavrin::LineSilent(kPort));
    WaitSilent();
    EXPECT_GE(MsSince(received), kSilenceMs - 0.1);
    EXPECT_LT(MsSince(received), kSilenceMs + 50);
}

// --- the paced slave's check ------------------------------------------------

class PacedSlaveTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("TERVOLAN_COM_DIR", dir_.Path().c_str(), 1); }
    std::string Com(int port) const { return ptycom::ComLinkPath(dir_.Path().string(), port); }
    testsupport::TempDir dir_{"tavrin_silence"};
};

// The master side played by the test, through the link as a driver opens it.
class RawMaster {
public:
    explicit RawMaster(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {}
    ~RawMaster() {
        if (fd_ >= 0) close(fd_);
    }
    bool Send(const std::vector<uint8_t>& frame) {
        return write(fd_, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    }
    // Reads count bytes (at most limitMs).
    size_t Receive(size_t count, int limitMs) {
        size_t got = 0;
        const auto start = Clock::now();
        while (got < count && MsSince(start) < limitMs) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            uint8_t buffer[64];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n > 0) got += static_cast<size_t>(n);
        }
        return got;
    }

private:
    int fd_;
};

TEST_F(PacedSlaveTest, ReportsAFrameThatFollowsThePreviousOneTooSoon) {
    modbussim::SlaveConfig config;
    config.baud = 9600;
    modbussim::ScriptedSlave slave(Com(4), config);
    RawMaster master(Com(4));
    const std::vector<uint8_t> read = WithCrc({1, 3, 0, 0, 0, 1});
    // Two requests back to back: the second runs into the first (or into its
    // reply, should the slave see it only then).
    ASSERT_TRUE(master.Send(read));
    ASSERT_TRUE(master.Send(read));
    ASSERT_EQ(master.Receive(14, 1000), 14u);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(master.Send(read));  // after a proper silence
    ASSERT_EQ(master.Receive(7, 500), 7u);
    // The slave counts a reply once it has sent it all.
    const auto sent = Clock::now();
    while (slave.Counters().replies < 3 && MsSince(sent) < 1000) usleep(100);
    const modbussim::SlaveCounters counters = slave.Counters();
    EXPECT_EQ(counters.replies, 3u);
    EXPECT_EQ(counters.silencesMeasured, 2u);
    EXPECT_EQ(counters.framesTooSoon, 1u);
    EXPECT_LT(counters.shortestSilenceUs, 3645);
}

TEST_F(PacedSlaveTest, TavrinKeepsTheSilenceAtAOneMillisecondHostCycle) {
    modbussim::SlaveConfig config;
    config.baud = 9600;
    modbussim::ScriptedSlave slave(Com(6), config);
    testsupport::TestHost host({.inputs = 16, .outputs = 16, .words = 16});
    tavrin::TavrinInstance instance = InstanceOnPort(6, 14);
    // An initialisation frame, a watch-dog, reads and a write, all due at
    // every turn of the cycle.
    tavrin::FrameEntry* init = AddInitFrame(instance);
    init->escl = 1;
    init->fonc = 6;
    init->timeout = 500;
    std::strcpy(init->trame, "00050001");
    tavrin::FrameEntry* watchdog = AddWatchdog(instance);
    *watchdog = *init;
    watchdog->previous = watchdog->next = nullptr;
    AddRead(instance, 1, 0)->nbvar = 2;
    AddRead(instance, 1, 2)->numfonc = 4;
    tavrin::RequestEntry* write = AddRead(instance, 1, 4);
    write->numfonc = 16;
    write->nbvar = 3;
    ASSERT_EQ(tavrin::StartExchange(reinterpret_cast<framework::DriverInstance*>(&instance)), 6);

    const auto start = Clock::now();
    auto next = start;
    while (slave.Counters().replies < 150 && MsSince(start) < 20000) {
        tavrin::ExchangeStep(instance, host.context(), 3);
        tavrin::ExchangeStep(instance, host.context(), 4);
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
    }
    const modbussim::SlaveCounters counters = slave.Counters();
    EXPECT_GE(counters.replies, 150u);
    EXPECT_EQ(counters.badFrames, 0u);
    EXPECT_GE(counters.silencesMeasured, 149u);  // every frame but the first
    EXPECT_EQ(counters.framesTooSoon, 0u)
        << "shortest silence " << counters.shortestSilenceUs << " us";
    EXPECT_GE(counters.shortestSilenceUs, 3645);
    EXPECT_EQ(host.Word(14), 0);  // no failed exchange
    tavrin::ClosePort(6);
    ClearLists(instance);
}

}  // namespace
}  // namespace tavrintest
