// tavrin's port table on the Windows target, under Wine: COM1 and COM2 are
// the two ends of a pseudo-terminal pair (linked by tests/wine/with_pty_pair.sh), the
// other COM ports lead nowhere. Wine refuses the automatic RTS toggle on every
// port, so every open with rtsToggle 1 goes through the manual RTS fallback.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/thread.h"
#include "port_layer.h"

namespace serial = platform::serial;

namespace {

constexpr int32_t kPort = 1;
constexpr int32_t kPeer = 2;
constexpr int32_t kNowhere = 3;

// The far end of the line, opened directly.
class Peer {
public:
    Peer() : handle_(serial::Open(kPeer, serial::OpenMode::Plain)) {
        if (handle_ == nullptr) return;
        serial::LineState state{};
        serial::GetState(handle_, state);
        serial::BuildState("COM2: baud=19200 parity=N data=8 stop=1", state);
        serial::SetBinaryMode(state, true);
        serial::SetState(handle_, state);
        serial::SetTimeouts(handle_, {0xFFFFFFFFu, 0, 0, 0, 1000});
        serial::Purge(handle_, 15);
    }
    ~Peer() {
        if (handle_ != nullptr) serial::Close(handle_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Ok() const { return handle_ != nullptr; }

    void Send(const std::vector<uint8_t>& bytes) {
        uint32_t written = 0;
        ASSERT_TRUE(
            serial::Write(handle_, bytes.data(), static_cast<uint32_t>(bytes.size()), &written));
        ASSERT_EQ(written, bytes.size());
    }

    // Reads until count bytes came or 5 s passed.
    std::vector<uint8_t> Receive(size_t count) {
        std::vector<uint8_t> got;
        const uint32_t start = platform::TickCount();
        while (got.size() < count && platform::TickCount() - start < 5000) {
            serial::QueueStatus status{};
            if (!serial::ClearErrors(handle_, nullptr, &status) || status.inQueue == 0) {
                platform::SleepMs(1);
                continue;
            }
            std::vector<uint8_t> chunk(status.inQueue);
            uint32_t read = 0;
            if (serial::Read(handle_, chunk.data(), status.inQueue, &read)) {
                got.insert(got.end(), chunk.begin(), chunk.begin() + read);
            }
        }
        return got;
    }

private:
    serial::Handle handle_;
};

class TavrinPortsWine : public ::testing::Test {
protected:
    void TearDown() override {
        for (int32_t port = 1; port <= 9; ++port) tavrin::ClosePort(port);
    }
};

serial::LineSettings SettingsOf(serial::Handle handle) {
    serial::LineState state{};
    EXPECT_TRUE(serial::GetState(handle, state));
    return serial::GetLineSettings(state);
}

TEST_F(TavrinPortsWine, OpenFallsBackToManualRtsAndCloseRestoresTheStateFound) {
    serial::Handle direct = serial::Open(kPort, serial::OpenMode::Plain);
    ASSERT_NE(direct, nullptr) << serial::LastError();
    serial::LineState found{};
    ASSERT_TRUE(serial::GetState(direct, found));
    serial::SetLineSettings(found, {4800, 'N', 8, 1});
    ASSERT_TRUE(serial::SetState(direct, found));
    serial::Close(direct);

    // Wine on a pseudo-terminal refuses a second SetCommState with parity, so
    // the RTS fallback (a second SetCommState) is shown without parity below;
    // the pty itself keeps no parity and 8 data bits whatever is asked.
    ASSERT_EQ(tavrin::OpenPort(kPort, 19200, 'e', 7, 2, 0), kPort);
    serial::Handle held = tavrin::GetPortHandle(kPort);
    ASSERT_NE(held, nullptr);
    const serial::LineSettings settings = SettingsOf(held);
    EXPECT_EQ(settings.baudRate, 19200u);
    EXPECT_EQ(settings.stopBits, 2);
    EXPECT_EQ(tavrin::ClosePort(kPort), 0);

    // Wine has no automatic RTS toggle: the port opens with RTS held low.
    ASSERT_EQ(tavrin::OpenPort(kPort, 9600, 'N', 8, 1, 1), kPort);
    serial::LineState open{};
    ASSERT_TRUE(serial::GetState(tavrin::GetPortHandle(kPort), open));
    EXPECT_EQ(serial::GetLineSettings(open).baudRate, 9600u);
    EXPECT_EQ(serial::GetRtsControl(open), serial::RtsControl::Disable);

    EXPECT_EQ(tavrin::ClosePort(kPort), 0);
    EXPECT_EQ(tavrin::GetPortHandle(kPort), nullptr);
    direct = serial::Open(kPort, serial::OpenMode::Plain);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(SettingsOf(direct).baudRate, 4800u);
    serial::Close(direct);
}

TEST_F(TavrinPortsWine, ReopeningAHeldPortReplacesItsHandle) {
    ASSERT_EQ(tavrin::OpenPort(kPort, 9600, 'N', 8, 1, 1), kPort);
    ASSERT_EQ(tavrin::OpenPort(kPort, 38400, 'N', 8, 1, 1), kPort);
    EXPECT_EQ(SettingsOf(tavrin::GetPortHandle(kPort)).baudRate, 38400u);
    EXPECT_EQ(tavrin::ClosePort(kPort), 0);
    serial::Handle again = serial::Open(kPort, serial::OpenMode::Plain);
    EXPECT_NE(again, nullptr);
    if (again != nullptr) serial::Close(again);
}

TEST_F(TavrinPortsWine, RefusedAndMissingPorts) {
    for (int32_t port : {0, 10, -1}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(tavrin::OpenPort(port, 9600, 'N', 8, 1, 1), -1);
        EXPECT_EQ(tavrin::TestPort(port), -1);
        EXPECT_EQ(tavrin::ClosePort(port), 0);
    }
    const int32_t missing = tavrin::OpenPort(kNowhere, 9600, 'N', 8, 1, 1);
    EXPECT_LT(missing, 0);
    EXPECT_NE(missing, -1);  // a system error with bit 31 set
    EXPECT_EQ(tavrin::ClosePort(kNowhere), 0);
    EXPECT_EQ(tavrin::TestPort(kPort), 0);
    EXPECT_EQ(tavrin::GetPortHandle(kPort), nullptr);
}

TEST_F(TavrinPortsWine, FindFreePortTakesTheFirstThatOpens) {
    EXPECT_EQ(tavrin::FindFreePort(), kPort);
    EXPECT_EQ(tavrin::GetPortHandle(kPort), nullptr);
}

struct WriteJob {
    std::vector<uint8_t> data;
    int32_t result = -2;
};

void WriteBody(void* argument) {
    auto* job = static_cast<WriteJob*>(argument);
    job->result =
        tavrin::WriteBytes(kPort, job->data.data(), static_cast<int32_t>(job->data.size()));
}

TEST_F(TavrinPortsWine, WriteAndReadThroughTheLine) {
    Peer peer;
    ASSERT_TRUE(peer.Ok()) << serial::LastError();
    ASSERT_EQ(tavrin::OpenPort(kPort, 19200, 'N', 8, 1, 1), kPort);

    WriteJob job;
    job.data.resize(4500);
    for (size_t i = 0; i < job.data.size(); ++i) {
        job.data[i] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    platform::Thread writer;
    ASSERT_TRUE(writer.Start(WriteBody, &job, platform::ThreadPriority::Normal));
    const std::vector<uint8_t> got = peer.Receive(job.data.size());
    writer.Join();
    EXPECT_EQ(job.result, 2);  // two full pieces, then the rest
    EXPECT_EQ(got, job.data);

    const std::vector<uint8_t> reply = {0x11, 0x03, 0x0A, 0x0D, 0x00};
    peer.Send(reply);
    const uint32_t start = platform::TickCount();
    while (tavrin::BytesWaiting(kPort) < reply.size() && platform::TickCount() - start < 2000) {
        platform::SleepMs(1);
    }
    ASSERT_EQ(tavrin::BytesWaiting(kPort), reply.size());
    std::vector<uint8_t> read(reply.size());
    EXPECT_EQ(tavrin::ReadBytes(kPort, read.data(), static_cast<int32_t>(read.size())),
              static_cast<int32_t>(reply.size()));
    EXPECT_EQ(read, reply);
    EXPECT_EQ(tavrin::ReadByte(kPort), -1);  // nothing left: after the read time-out
}

}  // namespace
