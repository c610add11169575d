// The driver's handler table as the host reaches it through DriverEntry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/driver.h"
#include "tavrin_instance.h"
#include "test_host.h"

namespace {

using testsupport::TestHost;

TEST(TavrinEntry, CommandsBeforeTheStartAndTheSheet) {
#if !defined(_WIN32)
    // No port can be found: the new instance gets port -1.
    setenv("TERVOLAN_COM_DIR", "/nonexistent-tavrin-ports", 1);
#endif
    framework::LibraryLoaded(nullptr);
    TestHost host({.inputs = 8, .outputs = 8, .words = 8});
    framework::DriverSlot slot{};
    auto call = [&](uint32_t command) {
        return DriverEntry(7, command, host.context(), &slot, "tavrin-entry-test.ini");
    };
    ASSERT_EQ(call(framework::CreateDefault), 0);
    const tavrin::TavrinInstance& record = tavrin::Record(framework::InstanceAt(0));
    EXPECT_EQ(+record.hostWord, 7u);
    EXPECT_EQ(+record.speed, 9600);
    ASSERT_NE(+record.initFrames, nullptr);
    // Not started: the cycle commands do nothing and answer 0.
    for (uint32_t command : {framework::ClearOutputs, framework::ReadInputs,
                             framework::WriteOutputs, framework::Reserved5, framework::Reserved6}) {
        EXPECT_EQ(call(command), 0) << command;
    }
    EXPECT_EQ(+record.started, 0);
    EXPECT_EQ(+record.phase, 0);
    EXPECT_EQ(+record.expectedLength, 0);
    EXPECT_EQ(call(framework::Close), 0);
    EXPECT_EQ(framework::LiveCount(), 0u);
}

}  // namespace
