// Bounded access to host words and bits.
#include "framework/host_variables.h"

#include <gtest/gtest.h>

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
    const uint8_t bytes[2] = {1, 2};
    EXPECT_EQ(framework::SetInputBytes(&bare, 0, bytes, 2), 0u);
    EXPECT_FALSE(framework::SetInputBit(nullptr, 0, true));
    EXPECT_EQ(framework::GetOutputBits8(nullptr, 0), 0);
}

TEST_F(HostVariablesTest, SetInputBytesChainsTheHostIndex) {
    const uint8_t bytes[3] = {0x01, 0x80, 0xFF};
    // Inputs 2..17 hold two bytes; the third (18..25) does not fit in 20.
    EXPECT_EQ(framework::SetInputBytes(c(), 2, bytes, 3), 2u);
    ASSERT_EQ(host_.setBits8Indexes.size(), 2u);
    EXPECT_EQ(host_.setBits8Indexes[0], FakeHost::kInputBase + 2);
    EXPECT_EQ(host_.setBits8Indexes[1], FakeHost::kInputBase + 10);
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 2], 1);
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 17], 1);
    EXPECT_EQ(host_.bits[FakeHost::kInputBase + 18], 0);
    EXPECT_FALSE(host_.outOfSpace);
}

TEST_F(HostVariablesTest, SetInputBytesFollowsWhateverIndexTheHostReturns) {
    host_.runningStep = 4;  // a host whose index advances by 4
    const uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(framework::SetInputBytes(c(), 0, bytes, 4), 4u);  // 0, 4, 8, 12: all fit in 20
    EXPECT_EQ(host_.setBits8Indexes.back(), FakeHost::kInputBase + 12);
    host_.setBits8Indexes.clear();
    host_.runningStep = static_cast<uint32_t>(-100);  // an index below the base
    EXPECT_EQ(framework::SetInputBytes(c(), 0, bytes, 4), 1u);
    EXPECT_EQ(host_.setBits8Indexes.size(), 1u);
    EXPECT_FALSE(host_.outOfSpace);
}

TEST_F(HostVariablesTest, GetOutputBytes) {
    for (uint32_t i = 0; i < 8; ++i) host_.bits[FakeHost::kOutputBase + i] = (0x5A >> i) & 1;
    uint8_t bytes[3] = {9, 9, 9};
    EXPECT_EQ(framework::GetOutputBytes(c(), 0, bytes, 3), 1u);  // outputs 8..15 do not all exist
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(framework::GetOutputBytes(c(), 4, bytes, 1), 1u);
    EXPECT_EQ(framework::GetOutputBytes(c(), 5, bytes, 1), 0u);
    EXPECT_EQ(bytes[0], 0);
}

}  // namespace
