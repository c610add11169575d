// The run sequence, the patterns the host's application writes, and the
// summary.
#include "refhost/runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_driver.h"
#include "platform/clock.h"

namespace {

using framework::DriverSlot;
using framework::HostContext;
using hosttest::Fake;
using refhost::Host;
using refhost::OutputPattern;
using refhost::RunPlan;
using refhost::RunSummary;
using Words = std::vector<std::string>;

// Each test gets a host with 8 inputs, 6 outputs and 4 words on a driver library that wraps the
// fake's entry. Members are built in declaration order, so driver exists before host takes it, and
// the constructor body (reset, then Wrap) runs after both.
class RunnerTest : public ::testing::Test {
protected:
    // Tests index Fake().calls from zero and install their own hooks, so the fake is reset before
    // any run.
    RunnerTest() {
        hosttest::ResetFake();
        driver.Wrap(&hosttest::FakeEntry, "fake");
    }
    // A period of 0 runs the cycles back to back with no wait. Every other field keeps the RunPlan
    // default, which the first test shows is one use, instance 1, created with CreateDefault and
    // started.
    static RunPlan Plan(uint32_t cycles) {
        RunPlan plan;
        plan.cycles = cycles;
        plan.periodMs = 0;
        return plan;
    }
    // Six outputs is not a multiple of eight: the walk pattern wraps after output 5, and an 8-bit
    // read from the first output runs two bits past the end.
    static refhost::HostConfig Config() {
        refhost::HostConfig config;
        config.variables.inputs = 8;
        config.variables.outputs = 6;
        config.variables.words = 4;
        return config;
    }

    refhost::DriverLibrary driver;
    Host host{driver, Config()};
};

// Ten commands in all: one create, one start, a read and a write for each of the 3 cycles (6), one
// stop and one close. No use is left once Close has run.
TEST_F(RunnerTest, ADefaultRunCreatesStartsCyclesStopsAndCloses) {
    const RunSummary summary = refhost::Runner(host, Plan(3)).Run();
    EXPECT_EQ(Fake().Sequence(),
              (Words{"CreateDefault#1", "Start#1", "ReadInputs#1", "WriteOutputs#1", "ReadInputs#1",
                     "WriteOutputs#1", "ReadInputs#1", "WriteOutputs#1", "Stop#1", "Close#1"}));
    EXPECT_TRUE(summary.ok);
    EXPECT_EQ(summary.cycles, 3u);
    EXPECT_EQ(summary.commands, 10u);
    EXPECT_EQ(summary.failures, 0u);
    EXPECT_TRUE(host.Uses().empty());
}

// Setting load turns CreateDefault into CreateAndLoad. Configure and SaveParameters fall between
// create and Start, and ClearOutputs comes after the last cycle, before Stop.
TEST_F(RunnerTest, EveryOptionalStepInItsPlace) {
    RunPlan plan = Plan(1);
    plan.instances = {4};
    plan.load = true;
    plan.configure = true;
    plan.save = true;
    plan.clearOutputs = true;
    EXPECT_TRUE(refhost::Runner(host, plan).Run().ok);
    EXPECT_EQ(Fake().Sequence(),
              (Words{"CreateAndLoad#4", "Configure#4", "SaveParameters#4", "Start#4",
                     "ReadInputs#4", "WriteOutputs#4", "ClearOutputs#4", "Stop#4", "Close#4"}));
}

// With start off, the 5 planned cycles, Start and Stop are all skipped, but save and Close still
// run.
TEST_F(RunnerTest, WithoutStartThereIsNoRun) {
    RunPlan plan = Plan(5);
    plan.start = false;
    plan.save = true;
    EXPECT_TRUE(refhost::Runner(host, plan).Run().ok);
    EXPECT_EQ(Fake().Sequence(), (Words{"CreateDefault#1", "SaveParameters#1", "Close#1"}));
}

// Each step goes across all three uses in order before the next step begins. Calls 15 to 17 are
// the three Close calls.
TEST_F(RunnerTest, SeveralUsesShareEachCycleAndCloseInTurn) {
    RunPlan plan = Plan(1);
    plan.instances = {1, 2, 3};
    EXPECT_TRUE(refhost::Runner(host, plan).Run().ok);
    EXPECT_EQ(Fake().Sequence(),
              (Words{"CreateDefault#1", "CreateDefault#2", "CreateDefault#3", "Start#1", "Start#2",
                     "Start#3", "ReadInputs#1", "ReadInputs#2", "ReadInputs#3", "WriteOutputs#1",
                     "WriteOutputs#2", "WriteOutputs#3", "Stop#1", "Stop#2", "Stop#3", "Close#1",
                     "Close#2", "Close#3"}));
    // Closing from the bottom: each remaining use moved down and still found
    // its own record (the fake answers a negative result otherwise).
    const auto& calls = Fake().calls;
    EXPECT_EQ(calls[15].tableIndex, 0u);
    EXPECT_EQ(calls[16].tableIndex, 0u);
    EXPECT_EQ(calls[17].tableIndex, 0u);
}

// The fake records the run state it sees at each call. Start still sees 0, and ClearOutputs
// already sees 0 again, so only the cycles see 2.
TEST_F(RunnerTest, TheRunStateIsTwoDuringTheCyclesOnly) {
    RunPlan plan = Plan(2);
    plan.clearOutputs = true;
    refhost::Runner(host, plan).Run();
    std::string states;
    for (const hosttest::FakeCall& call : Fake().calls) states += std::to_string(call.runState);
    // Create, Start, R, W, R, W, ClearOutputs, Stop, Close.
    EXPECT_EQ(states, "002222000");
}

// seen is static so the captureless hook can reach it. The hook reads each output as the driver
// sees it at WriteOutputs. Cycle k sets only output (k-1) mod 6, so cycle 7 is back at output 0.
TEST_F(RunnerTest, TheWalkPatternMovesOneOutputEachCycle) {
    static std::vector<std::string> seen;
    seen.clear();
    Fake().hook = [](HostContext* context, DriverSlot*, uint32_t, uint32_t command) -> int32_t {
        if (command != framework::WriteOutputs) return 0;
        std::string outputs;
        // This table size is 6, the configured output count.
        for (uint32_t n = 0; n < context->tableSizes[framework::OutputBits]; ++n) {
            uint8_t bit = 0;
            context->getBit(context->outputBase + n, &bit);
            outputs += bit != 0 ? '1' : '0';
        }
        seen.push_back(outputs);
        return 0;
    };
    RunPlan plan = Plan(8);
    plan.pattern = OutputPattern::Walk;
    refhost::Runner(host, plan).Run();
    EXPECT_EQ(seen, (Words{"100000", "010000", "001000", "000100", "000010", "000001", "100000",
                           "010000"}));
}

// Count writes the cycle number in binary, low bit on output 0, and word 2 (wordCounter) holds it
// too. The hook packs them as byte | word << 8, so cycle 3 gives 3 | 0x300 = 0x303. Each of the 5
// reads runs past the outputs and adds one fault.
TEST_F(RunnerTest, TheCountPatternShowsTheCycleNumberAndTheWordCounterToo) {
    static std::vector<uint32_t> seen;
    seen.clear();
    Fake().hook = [](HostContext* context, DriverSlot*, uint32_t, uint32_t command) -> int32_t {
        if (command != framework::WriteOutputs) return 0;
        uint8_t byte = 0;
        context->getBits8(context->outputBase, &byte);  // 6 outputs: 2 bits outside
        seen.push_back(byte | (uint32_t{context->words[2]} << 8));
        return 0;
    };
    RunPlan plan = Plan(5);
    plan.pattern = OutputPattern::Count;
    plan.wordCounter = 2;
    const RunSummary summary = refhost::Runner(host, plan).Run();
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x101, 0x202, 0x303, 0x404, 0x505}));
    // Reading past the last output is the fake's fault, and counted.
    EXPECT_FALSE(summary.ok);
    EXPECT_EQ(summary.faults, 5u);
}

// Start answering -2 is one failure and makes ok false, yet Close is still the last command sent.
TEST_F(RunnerTest, AFailedCommandFailsTheRunButTheUseIsStillStoppedAndClosed) {
    Fake().hook = [](HostContext*, DriverSlot*, uint32_t, uint32_t command) -> int32_t {
        return command == framework::Start ? -2 : 0;
    };
    const RunSummary summary = refhost::Runner(host, Plan(1)).Run();
    EXPECT_FALSE(summary.ok);
    EXPECT_EQ(summary.failures, 1u);
    EXPECT_EQ(Fake().Sequence().back(), "Close#1");
}

// The fifth create is refused, which counts as one failure. The loop checks that no command other
// than that CreateDefault was ever sent to #5.
TEST_F(RunnerTest, AFailedCreateSkipsThatUse) {
    RunPlan plan = Plan(1);
    plan.instances = {1, 2, 3, 4, 5};  // the fake holds four
    const RunSummary summary = refhost::Runner(host, plan).Run();
    EXPECT_FALSE(summary.ok);
    EXPECT_EQ(summary.failures, 1u);
    for (const std::string& word : Fake().Sequence()) {
        if (word.size() > 2 && word.substr(word.size() - 2) == "#5") {
            EXPECT_EQ(word, "CreateDefault#5");
        }
    }
}

// With cycles at 0, only the duration ends the run: 100 ms at 20 ms per cycle is about 5 cycles.
// The range 2 to 6 leaves room for timer slack.
TEST_F(RunnerTest, ADurationLimitsTheCyclesAtTheirPeriod) {
    RunPlan plan;
    plan.cycles = 0;
    plan.durationMs = 100;
    plan.periodMs = 20;
    const RunSummary summary = refhost::Runner(host, plan).Run();
    EXPECT_TRUE(summary.ok);
    EXPECT_GE(summary.cycles, 2u);
    EXPECT_LE(summary.cycles, 6u);
    EXPECT_GE(summary.elapsedMs, 90u);
}

// Whichever limit is reached first ends the run. Here 3 cycles at 1 ms end long before 10000 ms.
TEST_F(RunnerTest, CyclesLimitTheRunToo) {
    RunPlan plan;
    plan.cycles = 3;
    plan.durationMs = 10000;
    plan.periodMs = 1;
    const RunSummary summary = refhost::Runner(host, plan).Run();
    EXPECT_EQ(summary.cycles, 3u);
    EXPECT_LT(summary.elapsedMs, 5000u);
}

// Four calls (create, start, read, write) means the first cycle is done. Finishing in under 500 ms
// shows the 1000 ms wait was cut short. ClearOutputs appears even though clearOutputs is not set,
// so an interrupted run clears the outputs.
TEST_F(RunnerTest, AStopRequestEndsTheCyclesWithClearOutputsStopAndClose) {
    RunPlan plan = Plan(0);
    plan.untilStopped = true;
    plan.periodMs = 1000;  // the request must cut the wait short
    // True once the first cycle is made: during the wait for the second.
    plan.stopRequested = [] { return Fake().calls.size() >= 4; };
    const uint32_t begin = platform::TickCount();
    const RunSummary summary = refhost::Runner(host, plan).Run();
    EXPECT_LT(platform::TickCount() - begin, 500u);
    EXPECT_TRUE(summary.ok);
    EXPECT_TRUE(summary.interrupted);
    EXPECT_EQ(summary.cycles, 1u);
    EXPECT_EQ(Fake().Sequence(), (Words{"CreateDefault#1", "Start#1", "ReadInputs#1",
                                        "WriteOutputs#1", "ClearOutputs#1", "Stop#1", "Close#1"}));
}

// A request that is already true when the run begins stops it before Start. The use is still
// closed, and the summary is marked interrupted.
TEST_F(RunnerTest, AStopRequestBeforeStartSkipsTheRun) {
    RunPlan plan = Plan(5);
    plan.stopRequested = [] { return true; };
    const RunSummary summary = refhost::Runner(host, plan).Run();
    EXPECT_TRUE(summary.interrupted);
    EXPECT_EQ(Fake().Sequence(), (Words{"CreateDefault#1", "Close#1"}));
}

// With 0 cycles, no duration and untilStopped off, the runner makes no cycle rather than running
// without end.
TEST_F(RunnerTest, NoLimitAndNoWayToStopMeansNoCycle) {
    RunPlan plan = Plan(0);
    plan.untilStopped = false;
    plan.stopRequested = [] { return false; };
    EXPECT_EQ(refhost::Runner(host, plan).Run().cycles, 0u);
}

// An unknown name returns false. The test does not check what happens to the pattern after a
// failed parse.
TEST(OutputPatternNames, ParseAndName) {
    OutputPattern pattern = OutputPattern::None;
    EXPECT_TRUE(refhost::ParseOutputPattern("count", &pattern));
    EXPECT_EQ(pattern, OutputPattern::Count);
    EXPECT_TRUE(refhost::ParseOutputPattern("walk", &pattern));
    EXPECT_STREQ(refhost::OutputPatternName(pattern), "walk");
    EXPECT_FALSE(refhost::ParseOutputPattern("zigzag", &pattern));
}

}  // namespace
