// grl40 through DriverEntry, against simulated boxes on
// pseudo-terminals in a private TERVOLAN_COM_DIR.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "box_rig.h"

namespace {

using framework::DriverCommand;
using grl40sim::ReplyMode;
using grl40test::BoxRig;
using grl40test::DriverHoldsPort;

// The driver's failing-Start message; the tests look for it after the "GRL40: " prefix, along with
// an "[error]" tag.
const char* const kStartFailedText =
    "Erreur à l'initialisation de l'interface GRL40. Vérifiez les connexions entre le PC et "
    "l'interface.";
const char* const kNoSettingsText =
    "Le driver pour l'interface GRL40 se configure automatiquement. Aucun réglage n'est possible "
    "ici.";

// Input 15 carries the link status, so the expected input words add this bit whenever the link is
// up.
constexpr uint16_t kLinkBit = 0x8000;

// Each test starts with the instance created. TearDown stops and closes it and then requires zero
// host faults, so a stray bit call in any step fails the test.
class Grl40 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host_.Call(DriverCommand::CreateDefault), 0); }
    void TearDown() override {
        if (HasFailure()) std::cerr << host_.Describe();
        host_.Call(DriverCommand::Stop);  // releases the port whatever the test did
        host_.Call(DriverCommand::Close);
        // Faults are checked after Stop and Close, so bit calls made while shutting down count as
        // well.
        EXPECT_EQ(host_.Faults(), 0u) << host_.Describe();
    }

    // One host cycle as the host runs it: outputs out, then the reply in.
    void Cycle() {
        // WriteOutputs is the call that waits for the box (the failure tests time it); ReadInputs
        // then puts the reply into the inputs, so the order matters.
        ASSERT_EQ(host_.Call(DriverCommand::WriteOutputs), 0);
        ASSERT_EQ(host_.Call(DriverCommand::ReadInputs), 0);
    }

    BoxRig host_;
};

// --- Start: where the box is found -----------------------------------------

enum class Com { Absent, Normal, OneByte, Silent };

struct ProbeCase {
    const char* name;
    Com com1;
    Com com2;
    int32_t startResult;
    // Requests counted on each box during Start; a port with no box is not checked.
    uint64_t requests1, requests2;  // probe requests each box received
    // The one port whose pseudo-terminal the driver still holds after Start; 0 means none.
    int openPort;                   // port left open: 0, 1 or 2
};

// gtest prints a case by its name in failure messages.
void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

class Grl40Probe : public Grl40, public ::testing::WithParamInterface<ProbeCase> {};

// Absent never reaches this function, because no box is added for it.
ReplyMode ModeOf(Com com) {
    switch (com) {
        case Com::OneByte:
            return ReplyMode::OneByte;
        case Com::Silent:
            return ReplyMode::Silent;
        default:
            return ReplyMode::Normal;
    }
}

TEST_P(Grl40Probe, StartFindsTheBox) {
    const ProbeCase& c = GetParam();
    // Index 0 is unused, so ports 1 and 2 index both arrays directly.
    grl40sim::BoxSimulator* boxes[3] = {nullptr, nullptr, nullptr};
    const Com setup[3] = {Com::Absent, c.com1, c.com2};
    for (int port = 1; port <= 2; ++port) {
        if (setup[port] != Com::Absent)
            boxes[port] = &host_.AddBox(port, ModeOf(setup[port]), 0x2A55);
    }

    testing::internal::CaptureStderr();
    const int32_t result = host_.Call(DriverCommand::Start);
    const std::string messages = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, c.startResult);
    const uint64_t expected[3] = {0, c.requests1, c.requests2};
    for (int port = 1; port <= 2; ++port) {
        if (boxes[port] == nullptr) continue;
        EXPECT_EQ(boxes[port]->Counters().requests, expected[port]) << "COM" << port;
        EXPECT_EQ(boxes[port]->Counters().lastOutputs, 0) << "the probe sends all outputs off";
        // Only the port named in openPort stays held; a port that was probed and rejected has been
        // closed again.
        EXPECT_EQ(DriverHoldsPort(*boxes[port]), port == c.openPort) << "COM" << port;
    }
    if (c.startResult == 0) {
        EXPECT_EQ(messages, "");
        ASSERT_EQ(host_.Call(DriverCommand::ReadInputs), 0);
        // 0x2A55 | 0x8000 = 0xAA55, read without any WriteOutputs, so the probe's reply is what
        // fills the inputs.
        EXPECT_EQ(host_.InputWord(), 0x2A55 | kLinkBit) << "the probe's reply is the first input";
    } else {
        EXPECT_NE(messages.find(std::string("GRL40: ") + kStartFailedText), std::string::npos)
            << messages;
        EXPECT_NE(messages.find("[error]"), std::string::npos) << messages;
    }
}

// For example, Com1SilentTriedAndClosed: COM1 gets one request and no answer, then COM2 answers
// and stays open. In BothSilent each port gets one request, neither is kept, and Start returns -1.
INSTANTIATE_TEST_SUITE_P(
    Ports, Grl40Probe,
    ::testing::Values(ProbeCase{"BoxOnCom1", Com::Normal, Com::Normal, 0, 1, 0, 1},
                      ProbeCase{"BoxOnCom2Only", Com::Absent, Com::Normal, 0, 0, 1, 2},
                      ProbeCase{"Com1SilentTriedAndClosed", Com::Silent, Com::Normal, 0, 1, 1, 2},
                      ProbeCase{"Com1AnswersOneByteOnly", Com::OneByte, Com::Normal, 0, 1, 1, 2},
                      ProbeCase{"NoBoxAnywhere", Com::Absent, Com::Absent, -1, 0, 0, 0},
                      ProbeCase{"BothSilent", Com::Silent, Com::Silent, -1, 1, 1, 0},
                      ProbeCase{"Com1OneByteCom2Silent", Com::OneByte, Com::Silent, -1, 1, 1, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Grl40, ProbeSucceedsWhenTheReplysSecondByteIsNotZero) {
    // Inputs 0x7F00 leave the low byte all zero, and Start still accepts the box and keeps its
    // port.
    auto& box = host_.AddBox(1, ReplyMode::Normal, 0x7F00);
    EXPECT_EQ(host_.Call(DriverCommand::Start), 0);
    EXPECT_TRUE(DriverHoldsPort(box));
}

TEST_F(Grl40, StartWhileOpenClosesAndProbesAgain) {
    auto& box = host_.AddBox(2);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    // Two requests: each Start probes again.
    EXPECT_EQ(box.Counters().requests, 2u);
    // The count of 2 is the simulator's own descriptor plus one of the driver's, so the first
    // Start's descriptor was closed.
    EXPECT_EQ(grl40test::OpenDescriptors(box.SlavePath()), 2) << "one port, opened once";
}

// --- Inputs: reply bits to host inputs -------------------------------------

struct InputCase {
    uint16_t reply;     // what the box sends, bit 15 included
    uint16_t expected;  // host inputs 0-15 after ReadInputs
};

std::string Hex4(uint16_t value) {
    char text[8];
    // Four hex digits and the NUL fit in the 8 bytes.
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

void PrintTo(const InputCase& c, std::ostream* out) { *out << "reply 0x" << Hex4(c.reply); }

class Grl40Inputs : public Grl40, public ::testing::WithParamInterface<InputCase> {};

TEST_P(Grl40Inputs, ReplyBitsBecomeHostInputs) {
    auto& box = host_.AddBox(2);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    box.SetInputs(GetParam().reply);
    Cycle();
    EXPECT_EQ(host_.InputWord(), GetParam().expected);
}

// Worked cases: 0x2A55 becomes 0xAA55 once the link bit is added. 0x8000 stays 0x8000, because the
// reply's bit 15 is dropped and the link then sets it. 0xD5AA comes out unchanged.
INSTANTIATE_TEST_SUITE_P(Words, Grl40Inputs,
                         ::testing::Values(InputCase{0x0000, 0x8000}, InputCase{0x0001, 0x8001},
                                           InputCase{0x0100, 0x8100}, InputCase{0x4000, 0xC000},
                                           InputCase{0x7FFF, 0xFFFF}, InputCase{0x2A55, 0xAA55},
                                           // reply bit 15 is ignored: input 15 is the link status
                                           InputCase{0x8000, 0x8000}, InputCase{0xFFFF, 0xFFFF},
                                           InputCase{0xD5AA, 0xD5AA}),
                         [](const auto& row) { return "Reply" + Hex4(row.param.reply); });

// --- Outputs: host outputs to the wire -------------------------------------

struct OutputCase {
    const char* name;
    std::vector<uint8_t> hostBytes;  // getBit's byte for outputs 0, 1, ...
    uint16_t wire;                   // outputs word the box receives
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class Grl40Outputs : public Grl40, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(Grl40Outputs, HostOutputsReachTheBox) {
    auto& box = host_.AddBox(2);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    const auto& bytes = GetParam().hostBytes;
    for (uint32_t i = 0; i < bytes.size(); ++i) host_.SetOutputByte(i, bytes[i]);
    ASSERT_EQ(host_.Call(DriverCommand::WriteOutputs), 0);
    EXPECT_EQ(box.Counters().lastOutputs, GetParam().wire);
    // No bad frame: the outputs word fits in 15 bits.
    EXPECT_EQ(box.Counters().badFrames, 0u) << "bit 7 of the second byte stays 0";
}

// Any non-zero byte counts as on. In Mixed, outputs 0, 1, 2, 4, 6, 8, 9, 12 and 14 are on: 0x0007
// + 0x0050 + 0x0300 + 0x5000 = 0x5357. Outputs8And14 gives 0x0100 + 0x4000 = 0x4100.
INSTANTIATE_TEST_SUITE_P(
    Values, Grl40Outputs,
    ::testing::Values(
        OutputCase{"AllOff", {}, 0x0000}, OutputCase{"OneIsOn", {1}, 0x0001},
        OutputCase{"TwoCountsAsOn", {2}, 0x0001}, OutputCase{"Value255CountsAsOn", {255}, 0x0001},
        OutputCase{"Outputs8And14", {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 255}, 0x4100},
        OutputCase{"Mixed", {255, 2, 1, 0, 255, 0, 2, 0, 1, 1, 0, 0, 128, 0, 1}, 0x5357},
        OutputCase{"All255", std::vector<uint8_t>(15, 255), 0x7FFF}),
    [](const auto& row) { return std::string(row.param.name); });

// --- The link-status bit -----------------------------------------------------

TEST_F(Grl40, LinkBitFallsOnASilentBoxAndRisesWhenItAnswers) {
    auto& box = host_.AddBox(2, ReplyMode::Normal, 0x0005);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    Cycle();
    EXPECT_EQ(host_.InputWord(), 0x0005 | kLinkBit);

    // From here the box stops answering, and its new inputs 0x7000 must not reach the host.
    box.SetMode(ReplyMode::Silent);
    box.SetInputs(0x7000);
    uint32_t elapsed = 0;
    EXPECT_EQ(host_.TimedCall(DriverCommand::WriteOutputs, &elapsed), 0);
    // Timer slack is allowed on both sides of the 500 ms wait.
    EXPECT_GE(elapsed, 490u);
    EXPECT_LT(elapsed, 950u) << "the first reply byte is given up after 500 ms";
    ASSERT_EQ(host_.Call(DriverCommand::ReadInputs), 0);
    EXPECT_EQ(host_.InputWord(), 0x0005) << "link bit 0, inputs kept while the link is down";

    box.SetMode(ReplyMode::Normal);
    // Once the box answers again, the next cycle restores the link and the new inputs without a
    // new Start.
    Cycle();
    EXPECT_EQ(host_.InputWord(), 0x7000 | kLinkBit);
}

struct FailureCase {
    const char* name;
    ReplyMode mode;
    uint32_t delayMs;
    // The window that the failing WriteOutputs must take, in milliseconds.
    uint32_t minMs, maxMs;  // how long the failing WriteOutputs blocks
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class Grl40Failures : public Grl40, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Grl40Failures, IncompleteReplyDropsTheLinkAndKeepsTheInputs) {
    const FailureCase& c = GetParam();
    auto& box = host_.AddBox(2, ReplyMode::Normal, 0x0303);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    Cycle();
    ASSERT_EQ(host_.InputWord(), 0x0303 | kLinkBit);

    box.SetMode(c.mode);
    box.SetDelayMs(c.delayMs);
    box.SetInputs(0x0404);
    uint32_t elapsed = 0;
    EXPECT_EQ(host_.TimedCall(DriverCommand::WriteOutputs, &elapsed), 0);
    EXPECT_GE(elapsed, c.minMs);
    EXPECT_LE(elapsed, c.maxMs);
    ASSERT_EQ(host_.Call(DriverCommand::ReadInputs), 0);
    // The inputs keep 0x0303 and lose the link bit; 0x0404 is never applied.
    EXPECT_EQ(host_.InputWord(), 0x0303);
}

// In OneByteLate the first byte comes at 300 ms and the second is then waited for up to 500 ms
// more, so about 800 ms. In LaterThan500ms the driver gives up at 500 ms even though the box
// answers at 1500.
INSTANTIATE_TEST_SUITE_P(
    Replies, Grl40Failures,
    ::testing::Values(FailureCase{"Silent", ReplyMode::Silent, 0, 490, 950},
                      FailureCase{"OneByteOnly", ReplyMode::OneByte, 0, 490, 950},
                      FailureCase{"LaterThan500ms", ReplyMode::Normal, 1500, 490, 1400},
                      // the first byte in time, the second one never: twice the bound at most
                      FailureCase{"OneByteLate", ReplyMode::OneByte, 300, 790, 1300}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Grl40, LateReplyWithinTheBoundKeepsTheLink) {
    auto& box = host_.AddBox(2, ReplyMode::Normal, 0x0042);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    // 150 ms is well inside the 500 ms bound, so the link stays up.
    box.SetDelayMs(150);
    Cycle();
    EXPECT_EQ(host_.InputWord(), 0x0042 | kLinkBit);
}

// The paced box's own time, which the benchmark takes from the driver's
// exchange time: the request's two byte times and the reply's two at 9600
// baud, from the request's arrival to the reply's last byte.
TEST_F(Grl40, PacedBoxTimesEachReplyFromTheRequestsArrival) {
    auto& box = host_.AddBox(2, ReplyMode::Normal, 0x0042);
    box.SetPacing(true);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    Cycle();
    const grl40sim::SimCounters counters = box.Counters();
    // Two timed replies: the probe's and the cycle's.
    ASSERT_EQ(counters.repliesTimed, 2u);  // the probe's and the cycle's
    const int64_t meanUs = counters.replyTimeUsTotal / 2;
    // At least four byte times: two request bytes and two reply bytes.
    EXPECT_GE(meanUs, 4 * int64_t{grl40sim::kByteTimeUs});
    // 30 ms of slack above that, for a loaded machine.
    EXPECT_LT(meanUs, 4 * int64_t{grl40sim::kByteTimeUs} + 30'000);  // a loaded machine
    EXPECT_EQ(host_.InputWord(), 0x0042 | kLinkBit);
}

TEST_F(Grl40, LeftoverBytesOfALateReplyAreDiscardedBeforeTheNextRequest) {
    auto& box = host_.AddBox(2, ReplyMode::Normal, 0x1111);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    // 600 ms is past the 500 ms bound, so this cycle gives up and drops the link.
    box.SetDelayMs(600);
    Cycle();
    EXPECT_FALSE(host_.LinkBit());
    // Two requests received: the probe's and the failed cycle's.
    ASSERT_TRUE(box.WaitForRequests(2, 1000));
    // The late reply (bytes 3 and 4 sent) lands in the receive queue before the next request.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Wait until 4 bytes have been sent: the probe's reply plus the late reply's two bytes.
    while (box.Counters().bytesSent < 4 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(box.Counters().bytesSent, 4u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the pty hands them over
    box.SetDelayMs(0);
    box.SetInputs(0x2222);
    Cycle();
    EXPECT_EQ(host_.InputWord(), 0x2222 | kLinkBit) << "the late 0x1111 was discarded";
}

TEST_F(Grl40, GarbageLeftOverIsDiscardedByTheNextExchange) {
    auto& box = host_.AddBox(2, ReplyMode::Garbage, 0x0000);
    // In Garbage mode the probe reply is three bytes, and Start still succeeds.
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);  // three bytes: two taken, one left over
    box.SetMode(ReplyMode::Normal);
    box.SetInputs(0x1234);
    Cycle();
    // The stray third byte is not taken into this reply: the inputs are exactly 0x1234.
    EXPECT_EQ(host_.InputWord(), 0x1234 | kLinkBit);
}

TEST_F(Grl40, UnpluggedBoxDropsTheLinkAndIsFoundAgainAtTheNextStart) {
    auto& box = host_.AddBox(2, ReplyMode::Normal, 0x0010);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    Cycle();
    EXPECT_EQ(host_.InputWord(), 0x0010 | kLinkBit);

    ASSERT_TRUE(box.Unplug());
    Cycle();
    // The exchange fails, so the link drops and the last inputs are kept.
    EXPECT_EQ(host_.InputWord(), 0x0010) << "link down, inputs kept";
    ASSERT_TRUE(box.Plug());
    box.SetInputs(0x0020);
    Cycle();  // the driver still holds the dead port until it is started again
    // The link stays down after the box is plugged back in, until the port is opened again.
    EXPECT_FALSE(host_.LinkBit());

    EXPECT_EQ(host_.Call(DriverCommand::Stop), 0);
    // Stop then Start reopens the port, and the next cycle brings the new inputs and the link.
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    Cycle();
    EXPECT_EQ(host_.InputWord(), 0x0020 | kLinkBit);
}

// --- Stop, ClearOutputs, cycles while closed ---------------------------------

TEST_F(Grl40, StopSendsEveryOutputOffAndClosesThePort) {
    auto& box = host_.AddBox(2);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    for (uint32_t i = 0; i < 15; ++i) host_.SetOutputByte(i, 1);
    ASSERT_EQ(host_.Call(DriverCommand::WriteOutputs), 0);
    ASSERT_EQ(box.Counters().lastOutputs, 0x7FFF);

    uint32_t elapsed = 0;
    EXPECT_EQ(host_.TimedCall(DriverCommand::Stop, &elapsed), 0);
    // A box that answers at once lets Stop finish far below the 500 ms reply wait.
    EXPECT_LT(elapsed, 250u);
    // Three requests: the probe, the WriteOutputs, and Stop's all-off.
    EXPECT_EQ(box.Counters().requests, 3u);
    EXPECT_EQ(box.Counters().lastOutputs, 0x0000);
    EXPECT_FALSE(DriverHoldsPort(box));

    // All off is kept: the next Start's probe sends zeros although the host's outputs are on.
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    // The probe of the new Start also sends 0, even with every host output on.
    EXPECT_EQ(box.Counters().lastOutputs, 0x0000);
}

TEST_F(Grl40, StopWithoutStartReturnsAtOnce) {
    auto& box = host_.AddBox(2);
    uint32_t elapsed = 0;
    EXPECT_EQ(host_.TimedCall(DriverCommand::Stop, &elapsed), 0);
    EXPECT_LT(elapsed, 250u) << "nothing to exchange, nothing to wait for";
    EXPECT_EQ(box.Counters().requests, 0u);
}

TEST_F(Grl40, StopOnASilentBoxStillClosesThePort) {
    auto& box = host_.AddBox(2);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    box.SetMode(ReplyMode::Silent);
    uint32_t elapsed = 0;
    EXPECT_EQ(host_.TimedCall(DriverCommand::Stop, &elapsed), 0);
    // Stop waits out the silent box's reply time-out, then closes the port anyway.
    EXPECT_LT(elapsed, 950u);
    EXPECT_EQ(box.Counters().lastOutputs, 0x0000);
    EXPECT_FALSE(DriverHoldsPort(box));
}

TEST_F(Grl40, ClearOutputsSendsEveryOutputOff) {
    auto& box = host_.AddBox(2, ReplyMode::Normal, 0x0001);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    for (uint32_t i = 0; i < 15; ++i) host_.SetOutputByte(i, 255);
    ASSERT_EQ(host_.Call(DriverCommand::WriteOutputs), 0);
    ASSERT_EQ(box.Counters().lastOutputs, 0x7FFF);
    EXPECT_EQ(host_.Call(DriverCommand::ClearOutputs), 0);
    EXPECT_EQ(box.Counters().lastOutputs, 0x0000);
    // Unlike Stop, ClearOutputs keeps the port open.
    EXPECT_TRUE(DriverHoldsPort(box));
    ASSERT_EQ(host_.Call(DriverCommand::ReadInputs), 0);
    // The reply to the clearing exchange is what ReadInputs then applies.
    EXPECT_EQ(host_.InputWord(), 0x0001 | kLinkBit);
}

TEST_F(Grl40, CycleCommandsWhileClosedFailAtOnce) {
    auto& box = host_.AddBox(2, ReplyMode::Normal, 0x0F0F);
    // Input 3 shows whether the inputs are touched; input 15 shows whether the link bit is
    // cleared.
    host_.SetInput(3, true);
    host_.SetInput(15, true);
    for (uint32_t command :
         {DriverCommand::WriteOutputs, DriverCommand::ClearOutputs, DriverCommand::ReadInputs}) {
        uint32_t elapsed = 0;
        EXPECT_EQ(host_.TimedCall(command, &elapsed), 0);
        EXPECT_LT(elapsed, 250u) << "far below the 500 ms of a reply time-out";
    }
    // Input 3 is still on and input 15 is cleared: 0x0008.
    EXPECT_EQ(host_.InputWord(), 0x0008) << "link bit 0, inputs untouched";
    EXPECT_EQ(box.Counters().requests, 0u);
}

// --- Commands without effect, instances, Configure ---------------------------

TEST_F(Grl40, OtherCommandsDoNothing) {
    // These three commands return 0; an unknown command such as 0x1234 returns -1.
    for (uint32_t command :
         {DriverCommand::Reserved5, DriverCommand::Reserved6, DriverCommand::SaveParameters}) {
        EXPECT_EQ(host_.Call(command), 0) << command;
    }
    EXPECT_EQ(host_.Call(0x1234), -1);
}

TEST_F(Grl40, ASecondInstanceIsRefused) {
    EXPECT_EQ(host_.CallOtherSlot(DriverCommand::CreateDefault, 8), -1);
    EXPECT_EQ(host_.CallOtherSlot(DriverCommand::CreateAndLoad, 8), -1);
    // Capacity is one, so both attempts to create instance 8 are refused and only kInstance lives.
    EXPECT_EQ(framework::LiveCount(), 1u);
    ASSERT_EQ(host_.Call(DriverCommand::Close), 0);
    // After kInstance is closed, instance 8 can be created.
    EXPECT_EQ(host_.CallOtherSlot(DriverCommand::CreateAndLoad, 8), 0) << "the place is free again";
    EXPECT_EQ(host_.CallOtherSlot(DriverCommand::Close, 8), 0);
    // kInstance is recreated so that TearDown's Stop and Close find it.
    ASSERT_EQ(host_.Call(DriverCommand::CreateDefault), 0);  // for TearDown
}

TEST_F(Grl40, InstanceNumberSitsAtOffset4) {
    ASSERT_NE(framework::InstanceAt(0), nullptr);
    EXPECT_EQ(framework::Descriptor().recordSize, 16);
    EXPECT_EQ(framework::Descriptor().numberOffset, 4);
    EXPECT_EQ(framework::Descriptor().capacity, 1);
    EXPECT_STREQ(framework::Descriptor().helpFile, "GRL40.HLP");
    uint32_t number = 0;
    // memcpy reads the number without assuming the record is aligned for a uint32_t.
    std::memcpy(&number, reinterpret_cast<const uint8_t*>(framework::InstanceAt(0)) + 4, 4);
    EXPECT_EQ(number, BoxRig::kInstance);
}

TEST_F(Grl40, ConfigureShowsItsMessageAndFails) {
    testing::internal::CaptureStderr();
    const int32_t result = host_.Call(DriverCommand::Configure);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1);
    EXPECT_NE(messages.find(std::string("GRL40: ") + kNoSettingsText), std::string::npos)
        << messages;
    EXPECT_NE(messages.find("[error]"), std::string::npos) << messages;
}

// --- A host with fewer variables than the box has ---------------------------

TEST(Grl40SmallHost, NothingIsWrittenOrReadOutsideTheHostsTables) {
    // A host with 8 inputs and 4 outputs, against a box that sets 15 input bits.
    BoxRig host(/*inputCount=*/8, /*outputCount=*/4);
    ASSERT_EQ(host.Call(DriverCommand::CreateDefault), 0);
    auto& box = host.AddBox(2, ReplyMode::Normal, 0x7FFF);
    ASSERT_EQ(host.Call(DriverCommand::Start), 0);
    for (uint32_t i = 0; i < 15; ++i) host.SetOutputByte(i, 1);
    ASSERT_EQ(host.Call(DriverCommand::WriteOutputs), 0);
    ASSERT_EQ(host.Call(DriverCommand::ReadInputs), 0);
    // Only outputs 0 to 3 exist on the host, so the box gets 0x000F.
    EXPECT_EQ(box.Counters().lastOutputs, 0x000F) << "absent outputs count as off";
    // Inputs 0 to 7 take the reply; the link bit has no input 15 to go to.
    EXPECT_EQ(host.InputWord(), 0x00FF) << "inputs 0-7 only; no link bit without input 15";
    EXPECT_EQ(host.Call(DriverCommand::Stop), 0);
    // No fault: no bit call went beyond the 8 inputs or the 4 outputs.
    EXPECT_EQ(host.Faults(), 0u);
}

}  // namespace

namespace {

// The library does no clean-up of its own when the process ends: a host that
// exits without Stop must not be held by the watcher thread.
TEST(Grl40Exit, AProcessEndingWithoutStopExits) {
    // The threadsafe style runs the death-test child as a fresh run of the test binary instead of
    // a plain fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit codes 3 and 4 mark a failed create or Start. Code 0 is expected only if std::exit
    // returns control to the system while the port is still open.
    EXPECT_EXIT(
        {
            BoxRig host;
            host.AddBox(2);
            if (host.Call(DriverCommand::CreateDefault) != 0) std::_Exit(3);
            if (host.Call(DriverCommand::Start) != 0) std::_Exit(4);
            std::exit(0);  // static destructors run, the port is still open
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
