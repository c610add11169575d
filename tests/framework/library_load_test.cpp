// The built driver library (testdrv.so natively, testdrv.dio under Wine),
// loaded by path as a host loads it: its one export drives its own copy of the
// framework, independent of the copy linked into this test.
#include <gtest/gtest.h>

#include <array>

#include "framework/host_abi.h"
#include "platform/library.h"
#include "testdrv.h"

#ifndef TESTDRV_PATH
#error "TESTDRV_PATH must name the testdrv library"
#endif

namespace {

TEST(LibraryLoadTest, TheLibraryRunsItsOwnTable) {
    platform::Library library;
    ASSERT_TRUE(library.Load(TESTDRV_PATH)) << library.Error();
    auto entry = reinterpret_cast<DriverEntryFn>(library.Symbol("DriverEntry"));
    ASSERT_NE(entry, nullptr);
    // Nothing but DriverEntry is visible.
    EXPECT_EQ(library.Symbol("_ZN9framework10ThisDriverEv"), nullptr);
    EXPECT_EQ(library.Symbol("_ZN9framework13LibraryLoadedEPv"), nullptr);

    std::array<uint16_t, testdrv::kWordCount> words{};
    framework::HostContext context{};
    context.words = words.data();
    context.tableSizes[framework::Words] = static_cast<uint16_t>(words.size());
    framework::DriverSlot slots[4] = {};
    const char* ini = "testdrv-load-test.ini";  // never written: no SaveParameters here

    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entry(10 + i, framework::CreateDefault, &context, &slots[i], ini),
                  testdrv::kCreateDefault);
        EXPECT_EQ(slots[i].tableIndex, i);
        EXPECT_EQ(words[testdrv::kWordZeroed], 1);
    }
    EXPECT_EQ(entry(13, framework::CreateDefault, &context, &slots[3], ini), -1);
    EXPECT_EQ(entry(0x00020011, framework::Stop, &context, &slots[1], ini), testdrv::kStopRun);
    EXPECT_EQ(words[testdrv::kWordNumberLow], 0x0011);
    EXPECT_EQ(words[testdrv::kWordNumberHigh], 0x0002);
    EXPECT_EQ(words[testdrv::kWordTag], 11);
    EXPECT_EQ(entry(11, framework::Close, &context, &slots[1], ini), testdrv::kCloseInstance);
    slots[2].tableIndex = 1;  // the host renumbers
    EXPECT_EQ(entry(12, framework::Start, &context, &slots[2], ini), testdrv::kStartRun);
    EXPECT_EQ(words[testdrv::kWordTag], 12);
    EXPECT_EQ(words[testdrv::kWordPosition], 1);
    EXPECT_EQ(words[testdrv::kWordLiveCount], 2);
    EXPECT_EQ(entry(12, 0x1234, &context, &slots[2], ini), -1);
    EXPECT_EQ(entry(10, framework::Close, &context, &slots[0], ini), testdrv::kCloseInstance);
    slots[2].tableIndex = 0;
    EXPECT_EQ(entry(12, framework::Close, &context, &slots[2], ini), testdrv::kCloseInstance);
    EXPECT_EQ(words[testdrv::kWordLiveCount], 1);  // while the last close ran
    // Nothing is live any more: a cycle command addresses no instance.
    EXPECT_EQ(entry(12, framework::ReadInputs, &context, &slots[2], ini), -1);
}

}  // namespace
