// The exchange cycle on a line where the test answers as the slave.
#include <unistd.h>

#include <cstring>

#include "entry_lists.h"
#include "exchange_cycle.h"
#include "exchange_guard.h"
#include "frames.h"
#include "list_helpers.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "port_layer.h"
#include "wire_fixture.h"

namespace tavrintest {
namespace {

using tavrin::FrameEntry;
using tavrin::RequestEntry;

// The test drives ExchangeStep by hand and plays the slave on the other end of the link.
class CycleTest : public WireTest {
protected:
    FrameEntry* AddFrame(bool watchdog, uint8_t slave, uint8_t function, const char* text,
                         int32_t periode = 0, int32_t timeout = 200) {
        // Watchdog frames and init frames share FrameEntry, and the text is cut to one byte short
        // of trame.
        FrameEntry* entry = watchdog ? AddWatchdog(instance_) : AddInitFrame(instance_);
        entry->escl = slave;
        entry->fonc = function;
        entry->periode = periode;
        entry->timeout = timeout;
        std::strncpy(entry->trame, text, sizeof entry->trame - 1);
        return entry;
    }
    RequestEntry* AddRequest(uint8_t function, int32_t var, int32_t address, int32_t count,
                             int32_t type, int32_t periode = 0, int32_t timeout = 200) {
        RequestEntry* entry = tavrintest::AddRequest(instance_);
        // Every request goes to slave 1.
        entry->numescl = 1;
        entry->numfonc = function;
        entry->varexe = var;
        entry->varescl = address;
        entry->nbvar = count;
        entry->typevarexe = type;
        entry->periode = periode;
        entry->timeout = timeout;
        return entry;
    }
    void Start() { EXPECT_EQ(tavrin::StartExchange(Driver()), kPort); }

    // Runs steps; every frame sent is taken off the line and, when `answer`
    // says so, answered normally. Returns the frames seen.
    std::vector<std::vector<uint8_t>> Run(int steps, bool (*answer)(const std::vector<uint8_t>&),
                                          uint32_t command = 3) {
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < steps; ++i) {
            // Only a step that sent a frame is followed by a read from the line.
            if (!Step(command)) continue;
            std::vector<uint8_t> frame = link_->ReadFrame(500, 1);
            if (answer(frame)) {
                const std::vector<uint8_t> reply = NormalReply(frame);
                link_->Write(reply);
                // Waits until all the reply bytes are waiting, so that the next step reads a whole
                // reply.
                WaitWaiting(static_cast<uint32_t>(reply.size()));
            }
            frames.push_back(std::move(frame));
        }
        return frames;
    }
    static std::vector<int> Functions(const std::vector<std::vector<uint8_t>>& frames) {
        std::vector<int> functions;
        // A frame of one byte or none records -1 in place of a function code.
        for (const auto& f : frames) functions.push_back(f.size() > 1 ? f[1] : -1);
        return functions;
    }
};

bool Always(const std::vector<uint8_t>&) { return true; }
bool Never(const std::vector<uint8_t>&) { return false; }

TEST_F(CycleTest, StartOpensThePortAndCommandsDoNothingBeforeIt) {
    AddRequest(3, 0, 0, 1, 4);
    instance_.phase = 2;
    // Before StartExchange, steps and ReadInputsStep do nothing, and the phase stays where the
    // test put it.
    EXPECT_FALSE(Step(3));
    EXPECT_FALSE(Step(4));
    EXPECT_EQ(+instance_.phase, 2);
    EXPECT_EQ(tavrin::ReadInputsStep(Driver()), 0);

    instance_.watchdogIndex = 5;
    instance_.requestIndex = 7;
    Start();
    EXPECT_EQ(+instance_.started, 1);
    EXPECT_EQ(+instance_.phase, 0);
    EXPECT_EQ(+instance_.watchdogIndex, 0);
    EXPECT_EQ(+instance_.requestIndex, 0);
    EXPECT_EQ(+instance_.writeMode, 1);
    // StopExchange closes the port but leaves started at 1.
    EXPECT_EQ(tavrin::StopExchange(Driver()), 0);
    EXPECT_EQ(tavrin::GetPortHandle(kPort), nullptr);
    // Stopped but still started: steps run, frames go nowhere.
    EXPECT_FALSE(Step(3));
    EXPECT_FALSE(Step(3));
    // The first two steps pass the empty init and watchdog phases, and the third sends the read to
    // no port.
    EXPECT_TRUE(Step(3));
    EXPECT_EQ(link_->ReadFrame(20), std::vector<uint8_t>{});
    instance_.port = 0;
    // Port 0 makes StartExchange fail with -1, and started stays 1.
    EXPECT_EQ(tavrin::StartExchange(Driver()), -1);
    EXPECT_EQ(+instance_.started, 1);
}

// An empty init frame (slave 0, function 0) with time-out 0 times out each round. It reports
// 0xFFFF with its index 0 in the next word, and the cycle stays in phase 0 on the same frame.
TEST_F(CycleTest, NewInstanceSendsItsEmptyInitFrameForever) {
    tavrintest::AddRequest(instance_);
    AddWatchdog(instance_);
    AddInitFrame(instance_);
    Start();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Step());
        EXPECT_EQ(link_->ReadFrame(500, 1), WithCrc({0x00, 0x00}));
        // Resetting the word here shows that it is written again in this round.
        host_.Word(kErrorWord) = kUntouched;
        usleep(2000);  // the time-out of 0 ms passes as soon as the tick moves
        EXPECT_FALSE(Step());
        EXPECT_EQ(host_.Word(kErrorWord), 0xFFFF);
        EXPECT_EQ(host_.Word(kErrorWord + 1), 0);
        EXPECT_EQ(+instance_.phase, 0);
        EXPECT_EQ(+instance_.initIndex, 0);
    }
}

// Both init frames go once. Then each round sends the watchdog, the reads in list order, then the
// write; requests with function 5 or 6 never go out.
TEST_F(CycleTest, TrafficOrderAcrossThePasses) {
    AddFrame(false, 1, 6, "00010005");
    AddFrame(false, 1, 6, "00020006");
    AddFrame(true, 1, 5, "0001FF00");
    AddRequest(3, 0, 0, 2, 4);
    AddRequest(6, 0, 0, 1, 4);  // functions 5 and 6 are never sent from requests
    AddRequest(16, 4, 10, 2, 4);
    AddRequest(5, 0, 0, 1, 4);
    AddRequest(4, 8, 0, 20, 0);
    host_.Word(4) = 0x1234;
    Start();
    const auto frames = Run(40, Always);
    ASSERT_GE(frames.size(), 12u);
    const std::vector<int> expected{6, 6, 5, 3, 4, 16, 5, 3, 4, 16, 5, 3};
    std::vector<int> functions = Functions(frames);
    functions.resize(expected.size());
    EXPECT_EQ(functions, expected);
    EXPECT_EQ(frames[0], WithCrc({1, 6, 0, 1, 0, 5}));
    EXPECT_EQ(frames[1], WithCrc({1, 6, 0, 2, 0, 6}));
    // Function 4 for 20 input bits asks for two registers, since 20 bits round up to two 16-bit
    // registers.
    EXPECT_EQ(frames[4], WithCrc({1, 4, 0, 0, 0, 2}));
    // Command 3 from the start: the write pass sends zeros.
    EXPECT_EQ(frames[5], WithCrc({1, 16, 0, 10, 0, 2, 4, 0, 0, 0, 0}));
    EXPECT_EQ(host_.Word(0), 0x0100);
    EXPECT_EQ(host_.Word(1), 0x0101);
    // Input bits 8.. from registers 0x0100, 0x0101: low bytes first.
    EXPECT_FALSE(host_.Input(8));
    // Register 0x0100 has low byte 0x00, so bits 8 to 15 are off, and high byte 0x01, so bit 16 is
    // on. Register 0x0101 then puts 1 at bits 24 and 32.
    EXPECT_TRUE(host_.Input(16));
    EXPECT_TRUE(host_.Input(24));
    EXPECT_TRUE(host_.Input(32));
    EXPECT_EQ(host_.Word(kErrorWord), kUntouched);
    EXPECT_TRUE(host_.Clean());
}

TEST_F(CycleTest, EmptyListsOnlyMoveThePhase) {
    Start();
    std::vector<int> phases{+instance_.phase};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(Step());
        phases.push_back(+instance_.phase);
    }
    // Phase 0 sends init frames, 1 the watchdog, 2 the reads and 3 the writes. With empty lists
    // each step moves one phase on, and phase 0 is never entered again.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 1, 2, 3}));
}

TEST_F(CycleTest, UnansweredWatchdogIsRepeatedAndHoldsTheCycle) {
    // With a 5 ms time-out, each 8 ms wait lets the watchdog time out and be sent again. The cycle
    // never leaves phase 1 and reports 0xFFFF with index 0.
    AddFrame(true, 1, 5, "0001FF00", 0, 5);
    AddRequest(3, 0, 0, 1, 4);
    Start();
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 4; ++i) {
        auto more = Run(3, Never);
        frames.insert(frames.end(), more.begin(), more.end());
        usleep(8000);
    }
    EXPECT_GE(frames.size(), 3u);
    for (int f : Functions(frames)) EXPECT_EQ(f, 5);
    EXPECT_EQ(+instance_.phase, 1);
    EXPECT_EQ(host_.Word(kErrorWord), 0xFFFF);
    EXPECT_EQ(host_.Word(kErrorWord + 1), 0);
}

TEST_F(CycleTest, ReadPeriodLimitsSendings) {
    RequestEntry* read = AddRequest(3, 0, 0, 1, 4, 1000);
    Start();
    // With a period of 1000 ms, no further read goes out during the 30 steps after the first.
    auto frames = Run(30, Always);
    EXPECT_EQ(Functions(frames), std::vector<int>{3});
    // Just short of the period: still not due; at the period: due.
    read->lastSent = platform::TickCount() - 900;
    EXPECT_TRUE(Run(10, Always).empty());
    read->lastSent = platform::TickCount() - 1000;
    EXPECT_EQ(Functions(Run(10, Always)), std::vector<int>{3});
}

TEST_F(CycleTest, UnansweredWriteIsRepeatedAndReadsWait) {
    AddRequest(3, 0, 0, 1, 4);
    // Only the read is answered. The write, with a 5 ms time-out, is sent again each round while
    // the cycle stays in phase 3, reporting index 1 in the second error word.
    AddRequest(16, 0, 0, 1, 4, 0, 5);
    Start();
    auto first = Run(6, [](const std::vector<uint8_t>& f) { return f[1] == 3; });
    EXPECT_EQ(Functions(first), (std::vector<int>{3, 16}));
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 4; ++i) {
        usleep(8000);
        auto more = Run(2, Never);
        frames.insert(frames.end(), more.begin(), more.end());
    }
    EXPECT_GE(frames.size(), 3u);
    for (int f : Functions(frames)) EXPECT_EQ(f, 16);
    EXPECT_EQ(+instance_.phase, 3);
    EXPECT_EQ(host_.Word(kErrorWord), 0xFFFF);
    EXPECT_EQ(host_.Word(kErrorWord + 1), 1);
}

TEST_F(CycleTest, WriteModeChangesOnlyInTheWritePass) {
    // In the write pass, command 4 sends the words' values and clears writeMode, command 2 sends
    // zeros and sets it back to 1, and command 3 keeps whichever mode is set.
    AddRequest(16, 0, 0, 1, 4);
    host_.Word(0) = 0xCAFE;
    Start();
    const auto zero = WithCrc({1, 16, 0, 0, 0, 1, 2, 0, 0});
    const auto value = WithCrc({1, 16, 0, 0, 0, 1, 2, 0xCA, 0xFE});
    // Phases 0, 1 and 2 under command 4 leave writeMode at 1.
    for (int i = 0; i < 3; ++i) Step(4);
    EXPECT_EQ(+instance_.phase, 3);
    EXPECT_EQ(+instance_.writeMode, 1);
    // Command 3 enters the write pass: zeros.
    EXPECT_EQ(Run(1, Always, 3), std::vector<std::vector<uint8_t>>{zero});
    // The reply, the end of the list, phases 1 and 2: back at the write pass.
    EXPECT_TRUE(Run(4, Always, 3).empty());
    EXPECT_EQ(+instance_.phase, 3);
    EXPECT_EQ(Run(1, Always, 4), std::vector<std::vector<uint8_t>>{value});
    EXPECT_EQ(+instance_.writeMode, 0);
    EXPECT_TRUE(Run(4, Always, 3).empty());
    EXPECT_EQ(Run(1, Always, 3), std::vector<std::vector<uint8_t>>{value});
    EXPECT_TRUE(Run(4, Always, 3).empty());
    EXPECT_EQ(Run(1, Always, 2), std::vector<std::vector<uint8_t>>{zero});
    EXPECT_EQ(+instance_.writeMode, 1);
}

// A tick counter that moves only when the test moves it.
class HeldClock final : public platform::TickClock {
public:
    // Installs itself as the platform clock for its lifetime; sleeps and Advance move time only by
    // their argument.
    explicit HeldClock(uint32_t now) : now_(now) { platform::SetTickClock(this); }
    ~HeldClock() { platform::SetTickClock(nullptr); }
    uint32_t TickCount() override { return now_; }
    void SleepMs(uint32_t milliseconds) override { now_ += milliseconds; }
    void Advance(uint32_t milliseconds) { now_ += milliseconds; }

private:
    uint32_t now_;
};

TEST_F(CycleTest, NegativeTimeoutAndPeriod) {
    FrameEntry* watchdog = AddFrame(true, 1, 5, "0001FF00", -1, -1);
    Start();
    {
        HeldClock clock(5000);
        watchdog->lastSent = 5001;  // 2^32 - 1 ms ago
        // Now minus lastSent wraps to 2^32 - 1, which a period of -1 taken as unsigned just
        // reaches, so the watchdog is sent once. With a time-out of -1 its reply is still awaited
        // after 100 s, and no error is written.
        EXPECT_EQ(Run(3, Never).size(), 1u);
        clock.Advance(100000);
        Run(3, Never);
        EXPECT_NE(+instance_.expectedLength, 0);  // never times out
        EXPECT_EQ(host_.Word(kErrorWord), kUntouched);
    }

    ResetInstance();
    watchdog = AddFrame(true, 1, 5, "0001FF00", -1, 200);
    Start();
    watchdog->lastSent = platform::TickCount() - 100000;
    // A period of -1 with a normal time-out is not due after 100 s, so nothing is sent.
    EXPECT_TRUE(Run(4, Always).empty());
}

TEST_F(CycleTest, AwaitedReplyOfADeletedEntryIsDropped) {
    AddRequest(3, 0, 0, 1, 4);
    Start();
    ASSERT_EQ(Run(3, Never).size(), 1u);
    ASSERT_NE(+instance_.expectedLength, 0);
    // The request whose reply is awaited is deleted. The reply is then read and dropped, nothing
    // is stored, expectedLength is cleared and the next step moves to phase 3.
    EXPECT_TRUE(tavrin::DeleteEntry(instance_, tavrin::ListKind::Requests, 0));
    link_->Write(WithCrc({1, 3, 2, 0x12, 0x34}));
    WaitWaiting(7);
    EXPECT_FALSE(Step());
    EXPECT_EQ(+instance_.expectedLength, 0);
    EXPECT_EQ(host_.Word(0), 0);
    Step();
    EXPECT_EQ(+instance_.phase, 3);
}

TEST_F(CycleTest, OversizedRequestsAreReportedAndPassedOver) {
    AddRequest(3, 0, 0, 48, 4);
    AddRequest(16, 0, 0, 96, 4);
    AddRequest(3, 0, 0, 1, 4);
    Start();
    Step();  // phase 0 -> 1
    Step();  // phase 1 -> 2
    // The read of 48 registers is reported with 0xFFFB and index 0, nothing is sent, and the
    // request index moves past it.
    EXPECT_FALSE(Step());
    EXPECT_EQ(host_.Word(kErrorWord), 0xFFFB);
    EXPECT_EQ(host_.Word(kErrorWord + 1), 0);
    EXPECT_EQ(+instance_.requestIndex, 1);
    const auto frames = Run(6, Always);
    EXPECT_EQ(Functions(frames), std::vector<int>{3});
    EXPECT_EQ(host_.Word(kErrorWord), 0xFFFB);
    // The write of 96 registers is passed over in the same way; only the one-register read reaches
    // the line.
    EXPECT_EQ(host_.Word(kErrorWord + 1), 1);  // the write of 96 registers
    EXPECT_EQ(link_->ReadFrame(20), std::vector<uint8_t>{});
}

// A configuration page deleting an entry from a message dispatched while the
// step reads the reply.
struct HookState {
    tavrin::TavrinInstance* instance = nullptr;
    int calls = 0;
    bool sawStepBusy = false;
    bool removed = false;
    // Stays -1 until the hook has run.
    int countDuring = -1;
};
// A global, because the message hook is a plain function with no context argument.
HookState hookState;

void DeleteFromPage() {
    // Only the first dispatch acts; later ones are just counted.
    if (hookState.calls++ > 0) return;
    // Records that the deletion happens while a step is in progress.
    hookState.sawStepBusy = tavrin::StepBusy();
    hookState.removed = tavrin::DeleteEntry(*hookState.instance, tavrin::ListKind::Requests, 0);
    hookState.countDuring = tavrin::CountEntries(hookState.instance->requests);
}

TEST_F(CycleTest, DeletionDuringAStepUnlinksAndTheStepFinishesWithItsEntry) {
    AddRequest(3, 0, 0, 2, 4);
    AddRequest(3, 0, 2, 1, 4);
    Start();
    ASSERT_EQ(Run(3, Never).size(), 1u);
    link_->Write(WithCrc({1, 3, 4, 0xAB, 0xCD, 0x12, 0x34}));
    ASSERT_TRUE(WaitWaiting(9));
    hookState = HookState{};
    hookState.instance = &instance_;
    platform::SetMessageHook(DeleteFromPage);
    Step();
    platform::SetMessageHook(nullptr);
    EXPECT_EQ(hookState.calls, 9);  // one dispatch per byte read
    EXPECT_TRUE(hookState.sawStepBusy);
    EXPECT_TRUE(hookState.removed);
    // The deletion unlinks the entry at once, so the list counts 1 during the step.
    EXPECT_EQ(hookState.countDuring, 1);
    // The step finished with its entry (freed when the step ended).
    EXPECT_EQ(host_.Word(0), 0xABCD);
    // After the step, only the second request (address 2) is left in the list.
    EXPECT_EQ(tavrin::CountEntries(+instance_.requests), 1);
    EXPECT_EQ(+instance_.requests->varescl, 2);
    EXPECT_FALSE(tavrin::StepBusy());
    EXPECT_FALSE(tavrin::DeleteBusy());
    // The cycle goes on with the list as it now is.
    EXPECT_EQ(Functions(Run(8, Always)), std::vector<int>{3});
}

}  // namespace
}  // namespace tavrintest
