// Deletions asked for inside a step of the cycle thread (a configuration page
// or a close command reached through a window message dispatched while the
// step reads) act on the instances where they stand when asked, even when a
// close compacts the table before the step ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "entry_lists.h"
#include "exchange_guard.h"
#include "framework/driver.h"
#include "tavrin_instance.h"
#include "test_host.h"

namespace {

using tavrin::ListKind;

tavrin::TavrinInstance& At(uint32_t index) { return tavrin::Record(framework::InstanceAt(index)); }

// The varescl of each request of the record at index.
std::vector<int> Registers(uint32_t index) {
    std::vector<int> registers;
    for (auto* e = +At(index).requests; e != nullptr; e = e->next) registers.push_back(e->varescl);
    return registers;
}

TEST(DeletionInsideAStep, FollowsTheInstanceAcrossACloseAndItsCompaction) {
#if !defined(_WIN32)
    setenv("TERVOLAN_COM_DIR", "/nonexistent-tavrin-ports", 1);  // no free port
#endif
    framework::LibraryLoaded(nullptr);
    testsupport::TestHost host({.inputs = 8, .outputs = 8, .words = 8});
    framework::DriverSlot slots[3] = {};
    auto call = [&](uint32_t number, uint32_t command) {
        return DriverEntry(number, command, host.context(), &slots[number - 1],
                           host.ParameterFile().c_str());
    };
    // Instances 1, 2, 3 at positions 0, 1, 2, each with requests whose
    // register addresses say whose they are: 100 * number + position.
    for (uint32_t number = 1; number <= 3; ++number) {
        ASSERT_EQ(call(number, framework::CreateDefault), 0);
        tavrin::TavrinInstance& record = At(number - 1);
        record.requests->varescl = static_cast<int32_t>(100 * number);
        for (int i = 1; i < 4; ++i) {
            tavrin::AppendRequest(record)->varescl = static_cast<int32_t>(100 * number + i);
        }
    }

    ASSERT_TRUE(tavrin::BeginStep());
    // A page of instance 2 deletes its request 1; then the host closes
    // instance 1, which moves instances 2 and 3 down one position; then the
    // page of instance 2, now at position 0, deletes its request 0.
    EXPECT_TRUE(tavrin::DeleteEntry(At(1), ListKind::Requests, 1));
    EXPECT_EQ(call(1, framework::Close), 0);
    ASSERT_EQ(framework::LiveCount(), 2u);
    EXPECT_TRUE(tavrin::DeleteEntry(At(0), ListKind::Requests, 0));
    tavrin::EndStep();

    EXPECT_EQ(+At(0).hostWord, 2u);
    EXPECT_EQ(Registers(0), (std::vector<int>{202, 203}));
    EXPECT_EQ(+At(1).hostWord, 3u);
    EXPECT_EQ(Registers(1), (std::vector<int>{300, 301, 302, 303}));

    // Closing the rest leaves nothing behind (the sanitizer build checks
    // for leaks).
    slots[2].tableIndex = 1;
    slots[1].tableIndex = 0;
    EXPECT_EQ(call(3, framework::Close), 0);
    EXPECT_EQ(call(2, framework::Close), 0);
    EXPECT_EQ(framework::LiveCount(), 0u);
}

}  // namespace
