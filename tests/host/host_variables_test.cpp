// The host's bit space and the four bit functions.
#include "refhost/host_variables.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using refhost::FaultKind;
using refhost::FaultLog;
using refhost::HostVariables;
using refhost::VariableCounts;

// Builds a VariableCounts from plain numbers; outputBase defaults to
// VariableCounts::kOutputsAfterInputs, which the first fixture test shows placing the outputs
// right after the inputs (16 inputs give output base 16).
VariableCounts Counts(uint32_t inputs, uint32_t outputs, uint32_t words, uint32_t inputBase = 0,
                      uint32_t outputBase = VariableCounts::kOutputsAfterInputs) {
    VariableCounts counts;
    counts.inputs = inputs;
    counts.outputs = outputs;
    counts.words = words;
    counts.inputBase = inputBase;
    counts.outputBase = outputBase;
    return counts;
}

// The fixture has 16 inputs at host indexes 0..15, 16 outputs at 16..31 and 4 words, and it
// records faults in its own FaultLog so each test can count them.
class HostVariablesTest : public ::testing::Test {
protected:
    // vars is given faults when it is built, and members are built in declaration order, so this
    // field must stay above vars.
    FaultLog faults;
    HostVariables vars{Counts(16, 16, 4), faults};
};

TEST_F(HostVariablesTest, OutputsFollowTheInputsByDefault) {
    EXPECT_EQ(vars.InputBase(), 0u);
    EXPECT_EQ(vars.OutputBase(), 16u);
    EXPECT_EQ(vars.InputCount(), 16u);
    EXPECT_EQ(vars.OutputCount(), 16u);
    EXPECT_EQ(vars.WordCount(), 4u);
}

TEST_F(HostVariablesTest, SetBitTakesTheLowByteOfTheValue) {
    vars.SetBit(3, 1);
    EXPECT_TRUE(vars.Input(3));
    vars.SetBit(3, 0x100);  // low byte 0: off
    EXPECT_FALSE(vars.Input(3));
    vars.SetBit(3, 2);  // any non-zero low byte: on
    EXPECT_TRUE(vars.Input(3));
    vars.SetBit(16 + 5, 1);  // output 5 through its host index
    EXPECT_TRUE(vars.Output(5));
    EXPECT_EQ(faults.Total(), 0u);
}

TEST_F(HostVariablesTest, GetBitGivesZeroOrNonZero) {
    uint8_t byte = 0x77;
    // The byte starts at 0x77 so the check proves that GetBit wrote zero rather than leaving the
    // byte alone.
    vars.GetBit(16 + 2, &byte);
    EXPECT_EQ(byte, 0);
    vars.SetOutput(2, true);
    vars.GetBit(16 + 2, &byte);
    EXPECT_NE(byte, 0);
    vars.SetInput(0, true);
    vars.GetBit(0, &byte);
    EXPECT_NE(byte, 0);
}

TEST_F(HostVariablesTest, SetBits8SpreadsBitsZeroToSevenAndReturnsTheNextIndex) {
    EXPECT_EQ(vars.SetBits8(4, 0x1A5), 12u);  // only the low byte: 0xA5
    // InputString lists index 0 first, so bit 0 of 0xA5 lands on character 4: 0xA5 spreads as
    // 1,0,1,0,0,1,0,1 over indexes 4..11.
    EXPECT_EQ(vars.InputString(), "0000101001010000");
    // Callers chain the result.
    uint32_t index = 0;
    // 0xFF fills indexes 0..7 and returns 8; 0x01 then sets only index 8 and returns 16.
    index = vars.SetBits8(index, 0xFF);
    index = vars.SetBits8(index, 0x01);
    EXPECT_EQ(index, 16u);
    EXPECT_EQ(vars.InputString(), "1111111110000000");
    EXPECT_EQ(faults.Total(), 0u);
}

TEST_F(HostVariablesTest, GetBits8GathersBitsAndReturnsTheNextIndex) {
    vars.SetOutput(8, true);
    vars.SetOutput(10, true);
    vars.SetOutput(15, true);
    uint8_t byte = 0;
    // Outputs 8, 10 and 15 become bits 0, 2 and 7 of the byte: 0x01 + 0x04 + 0x80 = 0x85, and the
    // returned index is 24 + 8 = 32.
    EXPECT_EQ(vars.GetBits8(16 + 8, &byte), 32u);
    EXPECT_EQ(byte, 0x85);
    // Outputs 0..7 are all off, so the byte is cleared even though it held 0x85.
    EXPECT_EQ(vars.GetBits8(16, &byte), 24u);
    EXPECT_EQ(byte, 0x00);
}

TEST_F(HostVariablesTest, OutOfRangeIndexesAreCountedAndNeverWritten) {
    const std::string inputsBefore = vars.InputString();
    vars.SetBit(32, 1);  // just past the outputs
    // The largest 32-bit index is refused as well; together with index 32 this gives the two Bit
    // faults counted below.
    vars.SetBit(0xFFFFFFFFu, 1);
    EXPECT_EQ(faults.Count(FaultKind::Bit), 2u);
    // A byte straddling the end: the bits inside are written, one fault.
    EXPECT_EQ(vars.SetBits8(28, 0xFF), 36u);
    EXPECT_EQ(faults.Count(FaultKind::Bit), 3u);
    EXPECT_EQ(vars.OutputString(), "0000000000001111");
    EXPECT_EQ(vars.InputString(), inputsBefore);
    uint8_t byte = 0x55;
    // A read outside the range still clears the byte (0x55 becomes 0) and counts as a fault.
    vars.GetBit(40, &byte);
    EXPECT_EQ(byte, 0);
    // Reading the straddling byte gathers outputs 12..15 into bits 0..3, giving 0x0F, and adds one
    // more fault, so the count reaches 5.
    EXPECT_EQ(vars.GetBits8(28, &byte), 36u);
    EXPECT_EQ(byte, 0x0F);
    EXPECT_EQ(faults.Count(FaultKind::Bit), 5u);
    // A null destination is a fault even at a valid index, and GetBits8 still returns the index
    // plus 8.
    vars.GetBit(1, nullptr);
    EXPECT_EQ(vars.GetBits8(1, nullptr), 9u);
    EXPECT_EQ(faults.Count(FaultKind::Bit), 7u);
    // TakePending hands over every fault recorded so far, seven here.
    EXPECT_EQ(faults.TakePending().size(), 7u);
}

// Bases 100 and 300 place the inputs at 100..107 and the outputs at 300..307; any index below,
// between or past those ranges is a fault.
TEST(HostVariablesLayout, BasesLeaveAGapThatIsOutOfRange) {
    FaultLog faults;
    HostVariables vars(Counts(8, 8, 0, 100, 300), faults);
    vars.SetBit(100, 1);
    vars.SetBit(307, 1);
    EXPECT_TRUE(vars.Input(0));
    EXPECT_TRUE(vars.Output(7));
    EXPECT_EQ(faults.Total(), 0u);
    // Index 0 lies below the inputs, 108 past them, 299 just below the outputs and 308 past them:
    // four faults, and the strings show that nothing else changed.
    vars.SetBit(0, 1);
    vars.SetBit(108, 1);
    vars.SetBit(299, 1);
    vars.SetBit(308, 1);
    EXPECT_EQ(faults.Count(FaultKind::Bit), 4u);
    EXPECT_EQ(vars.InputString(), "10000000");
    EXPECT_EQ(vars.OutputString(), "00000001");
}

TEST(HostVariablesLayout, OverlappingRangesAreRefused) {
    FaultLog faults;
    // Outputs starting at 8 overlap inputs 0..15 and are refused; an input count of 70000 is
    // refused too.
    EXPECT_THROW(HostVariables(Counts(16, 16, 0, 0, 8), faults), std::invalid_argument);
    EXPECT_THROW(HostVariables(Counts(70000, 16, 0), faults), std::invalid_argument);
    EXPECT_NO_THROW(HostVariables(Counts(16, 16, 0, 16, 0), faults));
}

TEST_F(HostVariablesTest, TheInterfaceFunctionsReachTheCurrentVariables) {
    // OrphanCalls is static, so the test measures the rise from this point rather than an absolute
    // count.
    const uint64_t orphansBefore = HostVariables::OrphanCalls();
    {
        // For this block ScopedCurrent makes vars the target of the static entry functions; when
        // the block ends, Current() is null again, as checked after it.
        HostVariables::ScopedCurrent current(&vars);
        EXPECT_EQ(HostVariables::Current(), &vars);
        HostVariables::SetBitEntry(1, 1);
        // 0x03 sets inputs 8 and 9; together with input 1, the string after the block reads
        // 0100000011000000.
        EXPECT_EQ(HostVariables::SetBits8Entry(8, 0x03), 16u);
        uint8_t byte = 0;
        HostVariables::GetBitEntry(1, &byte);
        EXPECT_NE(byte, 0);
        EXPECT_EQ(HostVariables::GetBits8Entry(8, &byte), 16u);
        EXPECT_EQ(byte, 0x03);
    }
    EXPECT_EQ(HostVariables::Current(), nullptr);
    EXPECT_EQ(vars.InputString(), "0100000011000000");
    // With nothing current the call changes nothing and is counted.
    HostVariables::SetBitEntry(2, 1);
    // With nothing current the entry still returns the index plus 8, so chained callers keep their
    // position.
    EXPECT_EQ(HostVariables::SetBits8Entry(8, 0), 16u);
    EXPECT_FALSE(vars.Input(2));
    EXPECT_EQ(HostVariables::OrphanCalls(), orphansBefore + 2);
}

TEST_F(HostVariablesTest, WordGuardsCatchWritesAroundTheTable) {
    // Words() exposes the table itself, so writing at [-1] and at [4] reaches the guards on either
    // side of the four words.
    uint16_t* words = vars.Words();
    words[0] = 1;
    words[3] = 4;
    EXPECT_TRUE(vars.CheckWordGuards());
    words[4] = 0xBEEF;  // one past the end
    words[-1] = 0xBEEF;
    // Both guards were hit, so this one check counts two Guard faults.
    EXPECT_FALSE(vars.CheckWordGuards());
    EXPECT_EQ(faults.Count(FaultKind::Guard), 2u);
    // The failed check restored the guards, so the next check passes and word 3 keeps its value.
    EXPECT_TRUE(vars.CheckWordGuards());  // repaired
    EXPECT_EQ(words[3], 4);
}

}  // namespace
