// The write cycle: the buffer filled from words and outputs at the host
// tables' edges, requests without data, triggers, and the clearing cycle.
#include <iterator>

#include "corvane_rig.h"
#include "exchange_state.h"

namespace corvanetest {
namespace {

// A fixture whose host has 100 words, so a request that starts at M(98) runs past the word table's
// edge after two words; the other host settings come from DefaultHost.
class WriteCycle : public CorvaneRig {
protected:
    // Host() is static so that it can build the configuration inside the base-class initializer,
    // before any member of the fixture exists.
    WriteCycle() : CorvaneRig(Host()) {}
    static testsupport::TestHostConfig Host() {
        testsupport::TestHostConfig config = DefaultHost();
        config.words = 100;
        return config;
    }
};

TEST_F(WriteCycle, WordsUpToTheTableEdgeThenZeros) {
    // Nines in the simulated card's words show which words the write overwrote. The fifth word
    // lies outside the count of 4, so it keeps its 9.
    PokeWords("word", 0, {9, 9, 9, 9, 9});
    Ready(1, {}, {{.function = 7, .count = 4, .data = M(98), .status = M(3)}});
    host_.Word(98) = 0x1111;
    host_.Word(99) = 0x2222;
    host_.Word(3) = 0x5555;
    EXPECT_EQ(Call(1, framework::WriteOutputs), 0);
    // Worked case: words 98 and 99 are copied. Words 100 and 101 lie beyond the 100-word table, so
    // they go out as zeros rather than being read.
    EXPECT_EQ(PeekWords("word", 0, 5), (std::vector<uint16_t>{0x1111, 0x2222, 0, 0, 9}));
    // The status word drops from 0x5555 to 0, so the write was reported as a success.
    EXPECT_EQ(host_.Word(3), 0);
}

TEST_F(WriteCycle, OutputsBitByBitUpToTheTableEdge) {
    // Ones in all 24 card bits. Bits 20 to 23 lie past the request's count of 20 and must keep
    // their 1.
    PokeBits("bit", 0, std::vector<uint8_t>(24, 1));
    Ready(1, {}, {{.function = 1, .count = 20, .data = O(10)}});
    for (uint32_t n = 0; n < 25; ++n) host_.SetOutput(n, n % 3 == 0);
    // Forget the bit calls made while setting the outputs up, so that only the write's own getBit
    // calls are compared.
    host_.Bits().Clear();
    EXPECT_EQ(Call(1, framework::WriteOutputs), 0);
    std::vector<uint8_t> expected;
    for (uint32_t i = 0; i < 20; ++i) expected.push_back(10 + i < 25 && (10 + i) % 3 == 0);
    for (uint32_t i = 20; i < 24; ++i) expected.push_back(1);  // beyond the count: untouched
    EXPECT_EQ(PeekBits("bit", 0, 24), expected);
    std::vector<uint32_t> read;
    // Outputs 10 to 29 are asked for, but the host has only 25 outputs. So getBit is expected just
    // for outputs 10 to 24, 15 calls in all; Total() matching that count rules out any other bit
    // call.
    for (uint32_t n = 10; n < 25; ++n) read.push_back(host_.OutputBase() + n);
    EXPECT_EQ(host_.Bits().getBit, read);
    EXPECT_EQ(host_.Bits().Total(), read.size());
}

// A write request needs a data reference to be sent: without one, no card function runs even in
// the clearing cycle, and its status word is left as it was.
TEST_F(WriteCycle, WithoutDataNeverCalledNorReported) {
    // The second request has no count either, so only the missing data is common to both.
    Ready(1, {}, {{.function = 7, .count = 2, .status = M(5)}, {.function = 12, .status = M(6)}});
    host_.Word(5) = 0x5555;
    host_.Word(6) = 0x5555;
    EXPECT_EQ(Call(1, framework::WriteOutputs), 0);
    EXPECT_EQ(Call(1, framework::ClearOutputs), 0);
    EXPECT_EQ(Calls("writeword") + Calls("watchdog"), 0u);
    EXPECT_EQ(Words(5, 2), (std::vector<uint16_t>{0x5555, 0x5555}));
}

// The watchdog function gets the value of the request's data word and the request's channel; its
// status word is set to 0 like any other success.
TEST_F(WriteCycle, WatchdogGetsTheRequestsDataAndChannel) {
    Ready(1, {}, {{.function = 12, .count = 1, .data = M(20), .status = M(21), .channel = 5}});
    host_.Word(20) = 0x00AA;
    host_.Word(21) = 0x5555;
    EXPECT_EQ(Call(1, framework::WriteOutputs), 0);
    uint16_t last = 0;
    // The simulator counts the watchdog calls on channel 5 and hands back the last value sent on
    // that channel.
    EXPECT_EQ(applicom_sim_watchdog_count(5, &last), 1u);
    EXPECT_EQ(last, 0x00AA);
    EXPECT_EQ(host_.Word(21), 0);
}

// The trigger is a level, tested in every cycle and never reset; a trigger
// beyond its table counts as set. Word 5 drops in the second cycle, output 2
// in the third; word 6 and output 3 stay 0; the host has 100 words and 25
// outputs.
TEST_F(WriteCycle, TriggersByWordAndOutput) {
    // A trigger reference, and whether its requests are expected to run in each of the three
    // cycles.
    struct Case {
        VariableRef trigger;
        bool runs[3];
    };
    // M(100) and M(9000) lie beyond the 100 words, and O(30) lies beyond the 25 outputs. These and
    // kNoRef run in every cycle, as the comment above the test states.
    const Case cases[] = {
        {M(5), {true, false, true}},   {M(6), {false, false, false}}, {M(100), {true, true, true}},
        {M(9000), {true, true, true}}, {O(2), {true, true, false}},   {O(3), {false, false, false}},
        {O(30), {true, true, true}},   {kNoRef, {true, true, true}},
    };
    std::vector<RequestDefinition> reads;
    std::vector<RequestDefinition> writes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each request's address is its case index, so the addresses in the call log tell which
        // cases ran.
        const auto address = static_cast<uint32_t>(i);
        reads.push_back(
            {.function = 10, .count = 1, .trigger = cases[i].trigger, .address = address});
        // Every write takes its data from M(50); only the trigger differs from case to case.
        writes.push_back({.function = 7,
                          .count = 1,
                          .data = M(50),
                          .trigger = cases[i].trigger,
                          .address = address});
    }
    Ready(1, reads, writes);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        // Word 5 is 7, 0, 7 over the three cycles, so M(5) lets its requests run in cycles 0 and 2
        // only.
        host_.Word(5) = cycle == 1 ? 0 : 7;
        // Output 2 is on, on, off, so O(2) runs in cycles 0 and 1.
        host_.SetOutput(2, cycle != 2);
        // Clearing the log before each cycle keeps one cycle's calls out of the next cycle's
        // comparison.
        applicom_sim_clear_log();
        Cycle(1);
        std::vector<uint32_t> expected;
        for (size_t i = 0; i < std::size(cases); ++i) {
            if (cases[i].runs[cycle]) expected.push_back(static_cast<uint32_t>(i));
        }
        std::vector<uint32_t> readAddresses;
        std::vector<uint32_t> writeAddresses;
        ApplicomSimCall call{};
        // Walk the log from entry 0 until applicom_sim_log_entry stops returning 1.
        for (uint32_t k = 0; applicom_sim_log_entry(k, &call) == 1; ++k) {
            if (std::string(call.function) == "readword") readAddresses.push_back(call.address);
            if (std::string(call.function) == "writeword") writeAddresses.push_back(call.address);
        }
        // For each case, the read and the write run or skip together, and they are logged in case
        // order.
        EXPECT_EQ(readAddresses, expected);
        EXPECT_EQ(writeAddresses, expected);
    }
}

TEST_F(WriteCycle, CyclesNeedAStartedInstanceAndARunningHost) {
    corvane::CorvaneInstance& record = Create(1);
    record.readRequests[0] = Request({.function = 10, .count = 1, .data = M(0)});
    record.writeRequests[0] = Request({.function = 7, .count = 1, .data = M(0)});
    // Never started: nothing at all, not even initbus, whatever the command.
    Cycle(1);
    // ClearOutputs on a never-started instance makes no call either, so this does not fall back to
    // the clearing path.
    EXPECT_EQ(Call(1, framework::ClearOutputs), 0);
    // Zero calls of any kind, initbus included.
    EXPECT_EQ(Calls(nullptr), 0u);

    EXPECT_EQ(Call(1, framework::Start), 0);
    EXPECT_EQ(+record.ready, 1u);
    // None of these three run states lets a cycle exchange: there is no read and no write, and the
    // bus is not even opened.
    for (uint8_t state : {uint8_t{0}, uint8_t{1}, uint8_t{3}}) {
        host_.SetRunState(state);
        Cycle(1);
    }
    EXPECT_EQ(Calls("readword") + Calls("writeword"), 0u);
    EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::Closed);
    host_.SetRunState(framework::kRunStateRunning);
    Cycle(1);
    // In the running state there is one readword for the read request and one writeword for the
    // write request, and the bus is left open.
    EXPECT_EQ(Calls("readword") + Calls("writeword"), 2u);
    EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::Open);
}

TEST_F(WriteCycle, ClearingSendsZerosWhateverTheRunStateThenClosesTheLibrary) {
    // Non-zero card words and qbits beforehand, so that zeros after the clearing cycle prove it
    // wrote them.
    PokeWords("word", 0, {9, 9});
    PokeBits("qbit", 0, std::vector<uint8_t>(8, 1));
    // One read, then four writes: two words from M(10) with status M(30); 8 outputs from O(0) with
    // status M(31); a watchdog on channel 1; and a write triggered by word 12, which is 0.
    Ready(1, {{.function = 10, .count = 1, .data = M(40)}},
          {{.function = 7, .count = 2, .data = M(10), .status = M(30)},
           {.function = 2, .count = 8, .data = O(0), .status = M(31)},
           {.function = 12, .count = 1, .data = M(10), .channel = 1},
           {.function = 7, .count = 1, .data = M(10), .trigger = M(12), .address = 5}});
    host_.Word(10) = 0x1234;
    host_.Word(11) = 0x5678;
    // All outputs are on, yet the clearing cycle must send zeros.
    for (uint32_t n = 0; n < 8; ++n) host_.SetOutput(n, true);
    // A read cycle opens the library first, so the clearing cycle has an open bus to close.
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);  // the cycles open the library
    EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::Open);

    // A stopped host still gets its clearing cycle.
    host_.SetRunState(framework::kRunStateStopped);
    // 0x5555 in both status words, so that a 0 proves each one was written.
    host_.Words()[30] = host_.Words()[31] = 0x5555;
    // The bit-call record starts empty, so the Total() check below shows that no output was read.
    host_.Bits().Clear();
    applicom_sim_clear_log();
    EXPECT_EQ(Call(1, framework::ClearOutputs), 0);
    EXPECT_EQ(PeekWords("word", 0, 2), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(PeekBits("qbit", 0, 8), std::vector<uint8_t>(8, 0));
    // Preset to 0xFFFF, so that a 0 proves the watchdog was sent a zero.
    uint16_t last = 0xFFFF;
    EXPECT_EQ(applicom_sim_watchdog_count(1, &last), 1u);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(Words(30, 2), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(host_.Bits().Total(), 0u);  // outputs are not read
    // The request triggered by word 12 (0) did not run; then the library closed.
    EXPECT_EQ(LoggedFunctions(),
              (std::vector<std::string>{"writeword", "writepackqbit", "watchdog", "exitbus"}));
    EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::Closed);
    EXPECT_EQ(applicom_sim_bus_balanced(), 1);
}

// BusState belongs to the library, not to an instance.
TEST_F(WriteCycle, OneInstanceClearingClosesTheLibraryForAll) {
    // Instance 1 has only a read request and instance 2 only a write request, but both share the
    // library's one bus.
    Ready(1, {{.function = 10, .count = 1, .data = M(0)}});
    Ready(2, {}, {{.function = 7, .count = 1, .data = M(0)}});
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(Call(2, framework::WriteOutputs), 0);
    // A single initbus: instance 2's write reuses the bus that instance 1's read opened.
    EXPECT_EQ(LoggedFunctions(), (std::vector<std::string>{"initbus", "readword", "writeword"}));
    // Instance 2's clearing cycle closes the bus for instance 1 as well.
    EXPECT_EQ(Call(2, framework::ClearOutputs), 0);
    EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::Closed);
    applicom_sim_clear_log();
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    // Instance 1's next cycle finds the bus closed and opens it again with a fresh initbus.
    EXPECT_EQ(LoggedFunctions(), (std::vector<std::string>{"initbus", "readword"}));
    EXPECT_EQ(Call(1, framework::ClearOutputs), 0);
    EXPECT_EQ(applicom_sim_bus_balanced(), 1);
}

// A failing initbus in a cycle is remembered: no second try and no exitbus
// until a clearing cycle; the requests report the library's statuses.
TEST_F(WriteCycle, AFailedOpenWaitsForTheClearingCycle) {
    Ready(1, {{.function = 10, .count = 1, .data = M(0), .status = M(1)}});
    // This is configured after Ready, so Start's check is already past. The first cycle's initbus
    // is the one that fails, and the one after the clearing cycle succeeds.
    Configure("initbus 47 0\n");
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    // The second read cycle does not retry initbus: the count below stays at 2.
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::OpenFailed);
    EXPECT_EQ(Calls("initbus"), 2u);  // Start's, then the first cycle's
    // While the bus is OpenFailed, each request's status word receives APPLICOM_STATUS_NOT_OPEN.
    EXPECT_EQ(host_.Word(1), APPLICOM_STATUS_NOT_OPEN);
    EXPECT_EQ(Call(1, framework::ClearOutputs), 0);
    // The failed open is not closed with exitbus; the clearing cycle only resets the state.
    EXPECT_EQ(Calls("exitbus"), 1u);  // Start's only
    EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::Closed);
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    // After the clearing cycle the next read opens the bus again, and its status word returns to
    // 0.
    EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::Open);
    EXPECT_EQ(host_.Word(1), 0);
}

}  // namespace
}  // namespace corvanetest
