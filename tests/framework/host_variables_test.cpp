// Bounded access to host words and bits.
#include "framework/host_variables.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace {

using fwtest::FakeHost;

class HostVariablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_.context.tableSizes[framework::InputBits] = 20;
        host_.context.tableSizes[framework::OutputBits] = 12;
        host_.context.tableSizes[framework::Words] = 10;
    }
    FakeHost host_;
    const framework::HostContext* c() const { return &host_.context; }
};

TEST_F(HostVariablesTest, WordsExistBelowTheirSize) {
    EXPECT_TRUE(framework::WordExists(c(), 0));
    EXPECT_TRUE(framework::WordExists(c(), 9));
    EXPECT_FALSE(framework::WordExists(c(), 10));
    EXPECT_FALSE(framework::WordExists(c(), 0xFFFFFFFF));
    EXPECT_TRUE(framework::WriteWord(c(), 9, 0xBEEF));
    EXPECT_EQ(host_.words[9], 0xBEEF);
    EXPECT_EQ(framework::ReadWord(c(), 9), 0xBEEF);
    host_.words[10] = 0x1234;
    EXPECT_FALSE(framework::WriteWord(c(), 10, 1));
    EXPECT_EQ(host_.words[10], 0x1234);
    EXPECT_EQ(framework::ReadWord(c(), 10), 0);
}

TEST_F(HostVariablesTest, NoWordsWithoutATable) {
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
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 3], 1);
    EXPECT_TRUE(framework::SetInputBit(c(), 19, true));
    EXPECT_FALSE(framework::SetInputBit(c(), 20, true));
    EXPECT_EQ(host_.setBitIndexes.size(), 2u);
    EXPECT_TRUE(framework::SetInputBit(c(), 3, false));
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 3], 0);
}

TEST_F(HostVariablesTest, SetInputBits8UsesTheEightBitSetterWhenAllExist) {
    EXPECT_TRUE(framework::SetInputBits8(c(), 12, 0x81));
    ASSERT_EQ(host_.setBits8Indexes.size(), 1u);
    EXPECT_EQ(host_.setBits8Indexes[0], FakeHost::kInputBase + 12);
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 12], 1);
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 19], 1);
    EXPECT_TRUE(host_.setBitIndexes.empty());
}

TEST_F(HostVariablesTest, SetInputBits8SetsOnlyExistingBitsAtTheEnd) {
    host_.bits[FakeHost::kInputBase + 20] = 7;  // beyond the inputs: untouched
    EXPECT_FALSE(framework::SetInputBits8(c(), 16, 0xFF));
    EXPECT_TRUE(host_.setBits8Indexes.empty());
    EXPECT_EQ(host_.setBitIndexes.size(), 4u);  // inputs 16..19
    for (uint32_t i = 16; i < 20; ++i) EXPECT_EQ(host_.bits[FakeHost::kInputBase + i], 1);
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 20], 7);
    EXPECT_FALSE(framework::SetInputBits8(c(), 0xFFFFFFFC, 0xFF));  // no wrap-around
    EXPECT_EQ(host_.setBitIndexes.size(), 4u);
}

TEST_F(HostVariablesTest, OutputBitsComeFromOutputBasePlusN) {
    host_.bits[FakeHost::kOutputBase + 11] = 1;
    host_.bits[FakeHost::kOutputBase + 12] = 1;  // beyond the outputs
    EXPECT_TRUE(framework::GetOutputBit(c(), 11));
    EXPECT_FALSE(framework::GetOutputBit(c(), 10));
    EXPECT_FALSE(framework::GetOutputBit(c(), 12));
    EXPECT_EQ(host_.getBitIndexes.size(), 2u);
    EXPECT_EQ(host_.getBitIndexes[0], FakeHost::kOutputBase + 11);
}

TEST_F(HostVariablesTest, GetOutputBits8) {
    for (uint32_t i = 0; i < 12; ++i) host_.bits[FakeHost::kOutputBase + i] = 1;
    host_.bits[FakeHost::kOutputBase + 12] = 1;
    EXPECT_EQ(framework::GetOutputBits8(c(), 4), 0xFF);
    EXPECT_EQ(host_.getBits8Indexes.size(), 1u);
    // Outputs 8..11 exist, 12..15 do not: read one at a time, absent as 0.
    EXPECT_EQ(framework::GetOutputBits8(c(), 8), 0x0F);
    EXPECT_EQ(host_.getBits8Indexes.size(), 1u);
    EXPECT_EQ(host_.getBitIndexes.size(), 4u);
    EXPECT_EQ(framework::GetOutputBits8(c(), 12), 0);
}

TEST_F(HostVariablesTest, NoBitFunctionsNoBits) {
    framework::HostContext bare{};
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

TEST_F(HostVariablesTest, InputBitWriterChainsTheHostIndexAndStoresPartBytesAtTheEdge) {
    framework::InputBitWriter inputs(c(), 2);
    // Inputs 2..17 take two whole bytes; of the third (18..25) only 18 and 19
    // exist in a table of 20; the fourth has none.
    EXPECT_TRUE(inputs.Put(0x01));
    EXPECT_TRUE(inputs.Put(0x80));
    EXPECT_FALSE(inputs.Put(0xFF));
    EXPECT_FALSE(inputs.Put(0xFF));
    ASSERT_EQ(host_.setBits8Indexes.size(), 2u);
    EXPECT_EQ(host_.setBits8Indexes[0], FakeHost::kInputBase + 2);
    EXPECT_EQ(host_.setBits8Indexes[1], FakeHost::kInputBase + 10);
    EXPECT_EQ(host_.setBitIndexes,
              (std::vector<uint32_t>{FakeHost::kInputBase + 18, FakeHost::kInputBase + 19}));
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 2], 1);
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 17], 1);
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 19], 1);
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 20], 0);
    EXPECT_FALSE(host_.outOfSpace);
}

TEST_F(HostVariablesTest, InputBitWriterFollowsWhateverIndexTheHostReturns) {
    host_.runningStep = 4;  // a host whose index advances by 4
    framework::InputBitWriter inputs(c(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(inputs.Put(0xFF));  // 0, 4, 8, 12: all fit in 20
    EXPECT_EQ(host_.setBits8Indexes.back(), FakeHost::kInputBase + 12);
    host_.setBits8Indexes.clear();
    host_.runningStep = static_cast<uint32_t>(-100);  // an index below the base
    framework::InputBitWriter below(c(), 0);
    EXPECT_TRUE(below.Put(0xFF));
    EXPECT_FALSE(below.Put(0xFF)) << "inputs -100..-93 do not exist";
    EXPECT_EQ(host_.setBits8Indexes.size(), 1u);
    EXPECT_TRUE(host_.setBitIndexes.empty());
    EXPECT_FALSE(host_.outOfSpace);
}

TEST_F(HostVariablesTest, NegativeNumbersNameNoVariable) {
    framework::InputBitWriter inputs(c(), -3);  // inputs -3..4: only 0..4 exist
    EXPECT_FALSE(inputs.Put(0xFF));
    EXPECT_EQ(host_.setBitIndexes.size(), 5u);
    EXPECT_EQ(host_.setBitIndexes.front(), FakeHost::kInputBase);
    EXPECT_FALSE(framework::WriteWord(c(), -1, 7));
    EXPECT_FALSE(framework::SetInputBit(c(), -1, true));
    EXPECT_FALSE(framework::GetOutputBit(c(), -1));
    EXPECT_FALSE(host_.outOfSpace);
}

TEST_F(HostVariablesTest, OutputBitReaderChainsAndReadsAbsentOutputsAsZero) {
    for (uint32_t i = 0; i < 8; ++i) host_.bits[FakeHost::kOutputBase + i] = (0x5A >> i) & 1;
    host_.bits[FakeHost::kOutputBase + 11] = 1;
    host_.bits[FakeHost::kOutputBase + 12] = 1;  // beyond the 12 outputs
    framework::OutputBitReader outputs(c(), 0);
    EXPECT_EQ(outputs.Take(), 0x5A);
    EXPECT_EQ(outputs.Take(), 0x08) << "outputs 8..11 one at a time, 12..15 absent";
    EXPECT_EQ(outputs.Take(), 0);
    EXPECT_EQ(host_.getBits8Indexes, (std::vector<uint32_t>{FakeHost::kOutputBase}));
    EXPECT_EQ(host_.getBitIndexes.size(), 4u);
    EXPECT_FALSE(host_.outOfSpace);
}

}  // namespace
