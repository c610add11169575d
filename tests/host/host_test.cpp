// The host's context, its slots and their renumbering after Close.
#include "refhost/host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fake_driver.h"

namespace {

using framework::DriverSlot;
using framework::HostContext;
using hosttest::Fake;
using hosttest::FakeDriver;
using refhost::FaultKind;
using refhost::Host;
using refhost::HostConfig;

// A fresh fake for each test, and a host with 24 input bits from bit 8, 40 output bits, 100 words,
// online, and project.ini as its parameter file.
class HostTest : public ::testing::Test {
protected:
    HostTest() {
        hosttest::ResetFake();
        driver.Wrap(&hosttest::FakeEntry, "fake");
    }
    static HostConfig Config() {
        HostConfig config;
        config.variables.inputs = 24;
        config.variables.outputs = 40;
        config.variables.words = 100;
        config.variables.inputBase = 8;
        config.online = 1;
        config.parameterFile = "project.ini";
        return config;
    }

    refhost::DriverLibrary driver;
    Host host{driver, Config()};
};

// outputBase 32 is inputBase 8 plus the 24 input bits. The bit and service pointers are the host's
// static entries, and runState starts stopped; after SetRunState the value read back is 2.
TEST_F(HostTest, TheContextCarriesTheHostsVariablesAndFunctions) {
    const HostContext& context = host.Context();
    EXPECT_EQ(context.inputBase, 8u);
    EXPECT_EQ(context.outputBase, 32u);
    EXPECT_EQ(static_cast<uint16_t*>(context.words),
              host.Variables().Words());  // packed field: by value
    EXPECT_EQ(context.tableSizes[framework::InputBits], 24);
    EXPECT_EQ(context.tableSizes[framework::OutputBits], 40);
    EXPECT_EQ(context.tableSizes[framework::Words], 100);
    EXPECT_EQ(context.tableSizes[3], 0);
    EXPECT_EQ(framework::SetBitFn{context.setBit}, &refhost::HostVariables::SetBitEntry);
    EXPECT_EQ(framework::SetBits8Fn{context.setBits8}, &refhost::HostVariables::SetBits8Entry);
    EXPECT_EQ(framework::GetBitFn{context.getBit}, &refhost::HostVariables::GetBitEntry);
    EXPECT_EQ(framework::GetBits8Fn{context.getBits8}, &refhost::HostVariables::GetBits8Entry);
    EXPECT_EQ(framework::HostServiceFn{context.HostService}, &refhost::HostServices::Entry);
    EXPECT_EQ(context.runState, framework::kRunStateStopped);
    EXPECT_EQ(uint32_t{context.online}, 1u);
    host.SetRunState(framework::kRunStateRunning);
    host.SetOnline(0);
    EXPECT_EQ(host.Context().runState, 2);
    EXPECT_EQ(uint32_t{host.Context().online}, 0u);
}

// On create the slot holds kUnassignedIndex; the fake appends at 0, the host keeps that, and Start
// passes 0 back in.
TEST_F(HostTest, EveryCallGetsTheInstanceNumberItsSlotAndTheParameterFile) {
    EXPECT_TRUE(host.Call(7, framework::CreateDefault).Succeeded());
    ASSERT_EQ(Fake().calls.size(), 1u);
    EXPECT_EQ(Fake().calls[0].instance, 7u);
    EXPECT_EQ(Fake().calls[0].tableIndex, refhost::kUnassignedIndex);
    EXPECT_EQ(Fake().calls[0].parameterFile, "project.ini");
    EXPECT_EQ(host.TableIndex(7), 0u);
    const refhost::CallRecord start = host.Call(7, framework::Start);
    EXPECT_TRUE(start.Succeeded());
    EXPECT_EQ(Fake().calls[1].tableIndex, 0u);
    EXPECT_EQ(Fake().calls[1].command, framework::Start);
}

// Records 10, 20, 30 and 40 sit at 0 to 3; closing 20 moves 30 to 1 and 40 to 2 in both the fake
// and the host. A new use then lands at 3 (liveCount 3), and closing 10 and 50 leaves 30 at 0 and
// 40 at 1.
TEST_F(HostTest, CloseInTheMiddleLowersTheSlotsAbove) {
    for (uint32_t instance : {10u, 20u, 30u, 40u}) {
        const refhost::CallRecord create = host.Call(instance, framework::CreateDefault);
        ASSERT_TRUE(create.Succeeded());
    }
    EXPECT_EQ(host.TableIndex(30), 2u);
    EXPECT_EQ(host.Call(20, framework::Close).result, 0);
    EXPECT_FALSE(host.HasUse(20));
    EXPECT_EQ(host.TableIndex(10), 0u);
    EXPECT_EQ(host.TableIndex(30), 1u);
    EXPECT_EQ(host.TableIndex(40), 2u);
    EXPECT_EQ(host.Uses(), (std::vector<uint32_t>{10, 30, 40}));
    // Each use still reaches its own record.
    for (uint32_t instance : {10u, 30u, 40u}) {
        EXPECT_EQ(host.Call(instance, framework::Start).result, 0) << instance;
    }
    // A new use goes to the end.
    EXPECT_TRUE(host.Call(50, framework::CreateAndLoad).Succeeded());
    EXPECT_EQ(host.TableIndex(50), 3u);
    // Closing the first and the last.
    EXPECT_EQ(host.Call(10, framework::Close).result, 0);
    EXPECT_EQ(host.Call(50, framework::Close).result, 0);
    EXPECT_EQ(host.Uses(), (std::vector<uint32_t>{30, 40}));
    EXPECT_EQ(host.TableIndex(30), 0u);
    EXPECT_EQ(host.TableIndex(40), 1u);
    EXPECT_EQ(host.Call(40, framework::Stop).result, 0);
    EXPECT_EQ(host.Faults().Total(), 0u);
}

// A hook result other than 0 is returned as is, so FakeEntry's own compaction does not run and the
// table shifts only once. The host still ends use 1 and renumbers 2 to 0 and 3 to 1.
TEST_F(HostTest, ACloseThatFailsStillEndsTheUseAndRenumbers) {
    for (uint32_t instance : {1u, 2u, 3u}) host.Call(instance, framework::CreateDefault);
    Fake().hook = [](HostContext*, DriverSlot* slot, uint32_t, uint32_t command) -> int32_t {
        if (command != framework::Close) return 0;
        // Compact as the driver does, then fail.
        FakeDriver& fake = Fake();
        --fake.liveCount;
        for (uint32_t k = slot->tableIndex; k < fake.liveCount; ++k) {
            fake.table[k] = fake.table[k + 1];
        }
        return -1;
    };
    EXPECT_EQ(host.Call(1, framework::Close).result, -1);
    Fake().hook = nullptr;
    EXPECT_EQ(host.TableIndex(2), 0u);
    EXPECT_EQ(host.TableIndex(3), 1u);
    EXPECT_EQ(host.Call(3, framework::Start).result, 0);
}

// The fifth create reaches the driver, which answers -1 at its capacity of 4; the host records no
// use for it.
TEST_F(HostTest, AFailedCreateLeavesNoUse) {
    for (uint32_t instance = 1; instance <= FakeDriver::kCapacity; ++instance) {
        ASSERT_TRUE(host.Call(instance, framework::CreateDefault).Succeeded());
    }
    const refhost::CallRecord full = host.Call(9, framework::CreateDefault);
    EXPECT_TRUE(full.called);
    EXPECT_EQ(full.result, -1);
    EXPECT_FALSE(host.HasUse(9));
    EXPECT_EQ(host.Uses().size(), FakeDriver::kCapacity);
}

// A call with no use and a second create are refused before the driver, so only the first create
// appears in the fake's calls. Command 0x1234 is not located, so the fake answers -1.
TEST_F(HostTest, RefusesCallsWithoutAUseAndSecondCreates) {
    const refhost::CallRecord noUse = host.Call(5, framework::Start);
    EXPECT_FALSE(noUse.called);
    EXPECT_FALSE(noUse.hostError.empty());
    ASSERT_TRUE(host.Call(5, framework::CreateDefault).Succeeded());
    const refhost::CallRecord again = host.Call(5, framework::CreateAndLoad);
    EXPECT_FALSE(again.called);
    EXPECT_FALSE(again.Succeeded());
    EXPECT_EQ(Fake().calls.size(), 1u);
    // An unknown command of a live use goes to the driver, which answers -1.
    const refhost::CallRecord invalid = host.Call(5, 0x1234);
    EXPECT_TRUE(invalid.called);
    EXPECT_EQ(invalid.result, -1);
    EXPECT_STREQ(refhost::CommandName(0x1234), "command 0x1234");
}

// The hook's result of 1 stops FakeEntry from appending, and the slot points at index 0, where
// instance 1 already sits instead of the expected 1. The call still counts as succeeded, with one
// Table fault.
TEST_F(HostTest, ACreateAtAnUnexpectedPositionIsATableFault) {
    ASSERT_TRUE(host.Call(1, framework::CreateDefault).Succeeded());
    Fake().hook = [](HostContext*, DriverSlot* slot, uint32_t, uint32_t command) -> int32_t {
        if (command != framework::CreateDefault) return 0;
        slot->tableIndex = 0;  // on top of instance 1
        return 1;
    };
    const refhost::CallRecord create = host.Call(2, framework::CreateDefault);
    EXPECT_TRUE(create.Succeeded());
    ASSERT_EQ(create.faults.size(), 1u);
    EXPECT_EQ(create.faults[0].kind, FaultKind::Table);
    EXPECT_EQ(host.Faults().Count(FaultKind::Table), 1u);
}

// A host over a library that never loaded refuses each call before any driver code runs.
TEST(HostWithoutDriver, RefusesEveryCall) {
    refhost::DriverLibrary none;
    Host host(none);
    const refhost::CallRecord call = host.Call(1, framework::CreateDefault);
    EXPECT_FALSE(call.called);
    EXPECT_EQ(call.hostError, "no driver loaded");
}

// Loading a missing file fails and leaves the library not ready, with an error message.
TEST(DriverLibraryTest, ReportsAMissingLibrary) {
    refhost::DriverLibrary library;
    EXPECT_FALSE(library.Load("no-such-driver-library.dio"));
    EXPECT_FALSE(library.Ready());
    EXPECT_FALSE(library.Error().empty());
}

}  // namespace
