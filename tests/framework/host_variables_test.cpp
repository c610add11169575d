// Bounded access to host words and bits.
#include "framework/host_variables.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_host.h"

namespace {

// Each test runs against a TestHost with 20 inputs, 12 outputs and 10 words. TearDown requires
// host_.Clean() and prints DescribeFaults() when it is false, so a test fails on whatever the host
// records as a fault, not only on its own expectations.
class HostVariablesTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(host_.Clean()) << host_.DescribeFaults(); }
    const framework::HostContext* c() { return host_.context(); }
    // In and Out turn a variable number n into the host index the framework is expected to pass,
    // the base plus n, so the call logs can be compared against them.
    uint32_t In(uint32_t n) const { return host_.InputBase() + n; }
    uint32_t Out(uint32_t n) const { return host_.OutputBase() + n; }
    // These four return the host's per-function call logs, host indexes in call order, by
    // reference so a test can clear them between phases.
    std::vector<uint32_t>& SetBitCalls() { return host_.Bits().setBit; }
    std::vector<uint32_t>& SetBits8Calls() { return host_.Bits().setBits8; }
    std::vector<uint32_t>& GetBitCalls() { return host_.Bits().getBit; }
    std::vector<uint32_t>& GetBits8Calls() { return host_.Bits().getBits8; }

    // The valid numbers are words 0..9, inputs 0..19 and outputs 0..11.
    testsupport::TestHost host_{{.inputs = 20, .outputs = 12, .words = 10}};
};

TEST_F(HostVariablesTest, WordsExistBelowTheirSize) {
    EXPECT_TRUE(framework::WordExists(c(), 0));
    EXPECT_TRUE(framework::WordExists(c(), 9));
    EXPECT_FALSE(framework::WordExists(c(), 10));
    // 0xFFFFFFFF must be refused even though adding anything to it would wrap.
    EXPECT_FALSE(framework::WordExists(c(), 0xFFFFFFFF));
    EXPECT_TRUE(framework::WriteWord(c(), 9, 0xBEEF));
    EXPECT_EQ(host_.Word(9), 0xBEEF);
    EXPECT_EQ(framework::ReadWord(c(), 9), 0xBEEF);
    EXPECT_FALSE(framework::WriteWord(c(), 10, 1));  // the guard words behind stay intact
    // A refused read gives 0.
    EXPECT_EQ(framework::ReadWord(c(), 10), 0);
}

TEST_F(HostVariablesTest, NoWordsWithoutATable) {
    // The word count is 100 but there is no word table, so no word exists; a null context behaves
    // the same.
    framework::HostContext bare{};
    bare.tableSizes[framework::Words] = 100;
    EXPECT_FALSE(framework::WordExists(&bare, 0));
    EXPECT_FALSE(framework::WriteWord(&bare, 0, 1));
    EXPECT_EQ(framework::ReadWord(&bare, 0), 0);
    EXPECT_FALSE(framework::WordExists(nullptr, 0));
    EXPECT_FALSE(framework::WriteWord(nullptr, 0, 1));
    EXPECT_EQ(framework::ReadWord(nullptr, 0), 0);
}

TEST_F(HostVariablesTest, InputBitsGoToInputBasePlusN) {
    EXPECT_TRUE(framework::SetInputBit(c(), 3, true));
    EXPECT_TRUE(host_.Input(3));
    EXPECT_TRUE(framework::SetInputBit(c(), 19, true));
    EXPECT_FALSE(framework::SetInputBit(c(), 20, true));
    // Only the two in-range calls reach the host's setter; number 20 makes no call at all.
    EXPECT_EQ(SetBitCalls().size(), 2u);
    EXPECT_TRUE(framework::SetInputBit(c(), 3, false));
    EXPECT_FALSE(host_.Input(3));
}

// The byte at 12 covers inputs 12..19, all inside 20, so one eight-bit call at In(12) is made;
// 0x81 sets bits 0 and 7, which are inputs 12 and 19.
TEST_F(HostVariablesTest, SetInputBits8UsesTheEightBitSetterWhenAllExist) {
    EXPECT_TRUE(framework::SetInputBits8(c(), 12, 0x81));
    ASSERT_EQ(SetBits8Calls().size(), 1u);
    EXPECT_EQ(SetBits8Calls()[0], In(12));
    EXPECT_TRUE(host_.Input(12));
    EXPECT_TRUE(host_.Input(19));
    EXPECT_TRUE(SetBitCalls().empty());
}

TEST_F(HostVariablesTest, SetInputBits8SetsOnlyExistingBitsAtTheEnd) {
    // The byte at 16 would cover 16..23, but only 16..19 exist, so the result falls back to four
    // single-bit calls and reports false for the missing four.
    EXPECT_FALSE(framework::SetInputBits8(c(), 16, 0xFF));
    EXPECT_TRUE(SetBits8Calls().empty());
    EXPECT_EQ(SetBitCalls().size(), 4u);  // inputs 16..19
    for (uint32_t i = 16; i < 20; ++i) EXPECT_TRUE(host_.Input(i));
    // 0xFFFFFFFC plus 8 would wrap around to 4, and that must not count as in range, so no call is
    // made.
    EXPECT_FALSE(framework::SetInputBits8(c(), 0xFFFFFFFC, 0xFF));  // no wrap-around
    EXPECT_EQ(SetBitCalls().size(), 4u);
}

TEST_F(HostVariablesTest, OutputBitsComeFromOutputBasePlusN) {
    host_.SetOutput(11, true);
    EXPECT_TRUE(framework::GetOutputBit(c(), 11));
    EXPECT_FALSE(framework::GetOutputBit(c(), 10));
    EXPECT_FALSE(framework::GetOutputBit(c(), 12));
    EXPECT_EQ(GetBitCalls().size(), 2u);
    EXPECT_EQ(GetBitCalls()[0], Out(11));
}

// Outputs 4..11 form one whole byte, so one eight-bit read returns 0xFF.
TEST_F(HostVariablesTest, GetOutputBits8) {
    for (uint32_t i = 0; i < 12; ++i) host_.SetOutput(i, true);
    EXPECT_EQ(framework::GetOutputBits8(c(), 4), 0xFF);
    EXPECT_EQ(GetBits8Calls().size(), 1u);
    // Outputs 8..11 exist, 12..15 do not: read one at a time, absent as 0.
    EXPECT_EQ(framework::GetOutputBits8(c(), 8), 0x0F);
    EXPECT_EQ(GetBits8Calls().size(), 1u);
    EXPECT_EQ(GetBitCalls().size(), 4u);
    // No output from 12 on exists, so the whole byte reads 0.
    EXPECT_EQ(framework::GetOutputBits8(c(), 12), 0);
}

TEST_F(HostVariablesTest, NoBitFunctionsNoBits) {
    framework::HostContext bare{};
    // The first two table sizes are set, but the context holds no bit functions. Every bit call
    // therefore refuses or reads 0, through the writer and reader as well, and so does a null
    // context.
    bare.tableSizes[0] = bare.tableSizes[1] = 100;
    EXPECT_FALSE(framework::SetInputBit(&bare, 0, true));
    EXPECT_FALSE(framework::SetInputBits8(&bare, 0, 0xFF));
    EXPECT_FALSE(framework::GetOutputBit(&bare, 0));
    EXPECT_EQ(framework::GetOutputBits8(&bare, 0), 0);
    framework::InputBitWriter inputs(&bare, 0);
    EXPECT_FALSE(inputs.Put(0xFF));
    EXPECT_EQ(framework::OutputBitReader(nullptr, 0).Take(), 0);
    EXPECT_FALSE(framework::SetInputBit(nullptr, 0, true));
    EXPECT_EQ(framework::GetOutputBits8(nullptr, 0), 0);
}

// The writer asks the host for each next position. Put(0x01) at 2 makes one eight-bit call and
// sets input 2; Put(0x80) at 10 sets input 17. The byte at 18 only partly exists, so 18 and 19 are
// set one at a time and the result is false. The byte at 26 has no inputs at all.
TEST_F(HostVariablesTest, InputBitWriterChainsTheHostIndexAndStoresPartBytesAtTheEdge) {
    framework::InputBitWriter inputs(c(), 2);
    // Inputs 2..17 take two whole bytes; of the third (18..25) only 18 and 19
    // exist in a table of 20; the fourth has none.
    EXPECT_TRUE(inputs.Put(0x01));
    EXPECT_TRUE(inputs.Put(0x80));
    EXPECT_FALSE(inputs.Put(0xFF));
    EXPECT_FALSE(inputs.Put(0xFF));
    ASSERT_EQ(SetBits8Calls().size(), 2u);
    EXPECT_EQ(SetBits8Calls()[0], In(2));
    EXPECT_EQ(SetBits8Calls()[1], In(10));
    EXPECT_EQ(SetBitCalls(), (std::vector<uint32_t>{In(18), In(19)}));
    EXPECT_TRUE(host_.Input(2));
    EXPECT_TRUE(host_.Input(17));
    EXPECT_TRUE(host_.Input(19));
}

// The positions come from the index the host returns, not from adding 8. A step of 4 gives
// positions 0, 4, 8 and 12. A step of -100 moves the second Put below the base, so no call is
// made.
TEST_F(HostVariablesTest, InputBitWriterFollowsWhateverIndexTheHostReturns) {
    host_.SetRunningStep(4);  // a host whose index advances by 4
    framework::InputBitWriter inputs(c(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(inputs.Put(0xFF));  // 0, 4, 8, 12: all fit in 20
    EXPECT_EQ(SetBits8Calls().back(), In(12));
    SetBits8Calls().clear();
    host_.SetRunningStep(static_cast<uint32_t>(-100));  // an index below the base
    framework::InputBitWriter below(c(), 0);
    EXPECT_TRUE(below.Put(0xFF));
    EXPECT_FALSE(below.Put(0xFF)) << "inputs -100..-93 do not exist";
    EXPECT_EQ(SetBits8Calls().size(), 1u);
    EXPECT_TRUE(SetBitCalls().empty());
}

TEST_F(HostVariablesTest, NegativeNumbersNameNoVariable) {
    // Starting at -3, the byte covers -3..4. The negative numbers are refused, 0..4 are set one by
    // one, and the result is false.
    framework::InputBitWriter inputs(c(), -3);  // inputs -3..4: only 0..4 exist
    EXPECT_FALSE(inputs.Put(0xFF));
    EXPECT_EQ(SetBitCalls().size(), 5u);
    EXPECT_EQ(SetBitCalls().front(), In(0));
    EXPECT_FALSE(framework::WriteWord(c(), -1, 7));
    EXPECT_FALSE(framework::SetInputBit(c(), -1, true));
    EXPECT_FALSE(framework::GetOutputBit(c(), -1));
}

TEST_F(HostVariablesTest, OutputBitReaderChainsAndReadsAbsentOutputsAsZero) {
    // The pattern 0x5A goes into outputs 0..7 bit by bit. The second byte reads 8..11 singly, and
    // only 11 is set, which is bit 3, so 0x08. The third byte exists nowhere and reads 0 with no
    // host call.
    for (uint32_t i = 0; i < 8; ++i) host_.SetOutput(i, ((0x5A >> i) & 1) != 0);
    host_.SetOutput(11, true);
    framework::OutputBitReader outputs(c(), 0);
    EXPECT_EQ(outputs.Take(), 0x5A);
    EXPECT_EQ(outputs.Take(), 0x08) << "outputs 8..11 one at a time, 12..15 absent";
    EXPECT_EQ(outputs.Take(), 0);
    EXPECT_EQ(GetBits8Calls(), (std::vector<uint32_t>{Out(0)}));
    EXPECT_EQ(GetBitCalls().size(), 4u);
}

}  // namespace
