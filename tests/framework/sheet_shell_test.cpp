// The configuration-sheet shell, with a test showSheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/driver.h"
#include "test_host.h"
#include "testdrv.h"

namespace {

using framework::DriverSlot;
using framework::SheetContext;

// Tests the configuration-sheet shell through testdrv. TestSheet, installed as the show-sheet
// hook, records in the global g_seen what each Configure hands it: the parent window, the
// SheetContext, and the instance number. It also records whether the working and reference copies
// match the instance and lie next to each other. Each test creates instances with CreateDefault
// through DriverEntry, then sends Configure or calls ConfigureInstance. TestSheet returns
// g_seen.result, so the test chooses what Configure gives back.
struct Seen {
    int calls = 0;
    framework::WindowHandle parent = nullptr;
    SheetContext sheet{};
    uint32_t instanceNumber = 0;
    bool copiesEqualInstance = false;
    bool scratchContiguous = false;
    int32_t result = 0;
};
Seen g_seen;

int32_t TestSheet(framework::WindowHandle parent, SheetContext* sheet, uint32_t instanceNumber) {
    ++g_seen.calls;
    g_seen.parent = parent;
    g_seen.sheet = *sheet;
    g_seen.instanceNumber = instanceNumber;
    const auto* working = reinterpret_cast<const uint8_t*>(sheet->working);
    const auto* reference = reinterpret_cast<const uint8_t*>(sheet->reference);
    // The copies are compared before the hook writes anything, so a later Configure can show that
    // its copies are fresh.
    g_seen.copiesEqualInstance = std::memcmp(working, sheet->instance, testdrv::kRecordSize) == 0 &&
                                 std::memcmp(reference, sheet->instance, testdrv::kRecordSize) == 0;
    // The reference copy must follow the working copy directly, in one block.
    g_seen.scratchContiguous = reference == working + testdrv::kRecordSize;
    // A page edits the working copy, and writes one byte into the instance.
    std::memset(sheet->working, 0x11, testdrv::kRecordSize);
    // The 0x11 fill and the single 0x22 byte let the test tell which writes reach the instance.
    reinterpret_cast<uint8_t*>(sheet->instance)[testdrv::kFillerOffset + 1] = 0x22;
    return g_seen.result;
}

class SheetShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        framework::LibraryLoaded(nullptr);
        g_seen = Seen{};
        testdrv::SetShowSheetHook(&TestSheet);
        ini_ = dir_.File("project.ini");
    }
    // The hook is removed so that no other test shows this sheet.
    void TearDown() override { testdrv::SetShowSheetHook(nullptr); }

    int32_t Call(uint32_t number, uint32_t command, DriverSlot& slot) {
        return DriverEntry(number, command, host_.context(), &slot, ini_.c_str());
    }

    testsupport::TempDir dir_;
    std::string ini_;
    testsupport::TestHost host_{{.words = 16}};
};

TEST_F(SheetShellTest, ShowSheetGetsTheInstanceAndTwoCopies) {
    DriverSlot a{}, b{};
    Call(4, framework::CreateDefault, a);
    Call(12, framework::CreateDefault, b);
    g_seen.result = 3;
    EXPECT_EQ(Call(12, framework::Configure, b), 3);
    ASSERT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.instanceNumber, 12u);
    // Instance 12 was created second, so it sits at InstanceAt(1).
    EXPECT_EQ(g_seen.sheet.instance, framework::InstanceAt(1));
    EXPECT_NE(g_seen.sheet.working, nullptr);
    EXPECT_NE(g_seen.sheet.working, g_seen.sheet.instance);
    EXPECT_TRUE(g_seen.copiesEqualInstance);
    EXPECT_TRUE(g_seen.scratchContiguous);
#if !defined(_WIN32)
    EXPECT_EQ(g_seen.parent, nullptr);  // natively there are no windows
#endif
    // Nothing is copied back: the instance holds only what was written into it.
    const auto* record = reinterpret_cast<const uint8_t*>(framework::InstanceAt(1));
    EXPECT_EQ(record[testdrv::kFillerOffset + 1], 0x22);
    EXPECT_EQ(record[0], 12);  // tag, not the working copy's 0x11
    EXPECT_EQ(testdrv::RecordField(framework::InstanceAt(1), testdrv::kNumberOffset), 12u);
}

TEST_F(SheetShellTest, ResultsPassUnchanged) {
    DriverSlot slot{};
    Call(1, framework::CreateDefault, slot);
    for (int32_t result : {0, 1, 7, -1, -5}) {
        g_seen.result = result;
        EXPECT_EQ(Call(1, framework::Configure, slot), result);
    }
    EXPECT_EQ(g_seen.calls, 5);
}

TEST_F(SheetShellTest, EachConfigureGetsFreshCopies) {
    DriverSlot slot{};
    Call(1, framework::CreateDefault, slot);
    Call(1, framework::Configure, slot);
    // The previous sheet scribbled 0x11 over its working copy; this one sees a
    // fresh copy of the instance again.
    Call(1, framework::Configure, slot);
    EXPECT_TRUE(g_seen.copiesEqualInstance);
    EXPECT_EQ(g_seen.calls, 2);
}

TEST_F(SheetShellTest, ConfigureInstanceDirectly) {
    DriverSlot slot{};
    Call(1, framework::CreateDefault, slot);
    g_seen.result = 9;
    EXPECT_EQ(framework::ConfigureInstance(framework::InstanceAt(0), 42), 9);
    EXPECT_EQ(g_seen.instanceNumber, 42u);
    EXPECT_EQ(g_seen.sheet.instance, framework::InstanceAt(0));
    // A null instance gives -1 without calling the hook, as calls stays 1.
    EXPECT_EQ(framework::ConfigureInstance(nullptr, 42), -1);
    EXPECT_EQ(g_seen.calls, 1);
}

TEST(NoActionTest, ReturnsZero) {
    uint8_t record[4] = {};
    EXPECT_EQ(framework::NoAction(reinterpret_cast<framework::DriverInstance*>(record)), 0);
    // NoAction gives 0 for any record, null included.
    EXPECT_EQ(framework::NoAction(nullptr), 0);
}

}  // namespace
