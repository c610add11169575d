// Writes a driver must not make: around and inside the context, around and
// inside its slot, past the word table, into the parameter-file path.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "fake_driver.h"
#include "refhost/host.h"

namespace {

using framework::DriverSlot;
using framework::HostContext;
using hosttest::Fake;
using refhost::CallRecord;
using refhost::FaultKind;
using refhost::Host;

// A byte view so writes can land at any offset around a structure, negative ones included.
uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }

// Each test starts with instance 1 created on the fake, so its Start is a located command through
// slot index 0.
class GuardTest : public ::testing::Test {
protected:
    GuardTest() {
        hosttest::ResetFake();
        driver.Wrap(&hosttest::FakeEntry, "fake");
        EXPECT_TRUE(host.Call(1, framework::CreateDefault).Succeeded());
    }
    // Runs Start with a driver that does `write` first.
    template <class Write>
    CallRecord StartWith(Write write) {
        Fake().hook = [write](HostContext* context, DriverSlot* slot, uint32_t,
                              uint32_t command) -> int32_t {
            if (command == framework::Start) write(context, slot);
            return 0;
        };
        CallRecord call = host.Call(1, framework::Start);
        Fake().hook = nullptr;
        return call;
    }
    // Only Guard faults count, matched by substring, so Bit or Service faults never satisfy it.
    static bool Mentions(const CallRecord& call, const std::string& text) {
        for (const refhost::Fault& fault : call.faults) {
            if (fault.kind == FaultKind::Guard && fault.message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    refhost::DriverLibrary driver;
    refhost::HostConfig config;
    Host host{driver, config};
};

// Stays inside every bound: the first and last word (index 255 of the default 256), one input bit
// through setBit, and a read of tableIndex.
TEST_F(GuardTest, AWellBehavedDriverRaisesNothing) {
    const CallRecord call = StartWith([](HostContext* context, DriverSlot* slot) {
        context->words[0] = 1;
        context->words[context->tableSizes[framework::Words] - 1] = 2;
        context->setBit(context->inputBase, 1);
        (void)slot->tableIndex;
    });
    EXPECT_TRUE(call.Succeeded());
    EXPECT_TRUE(call.faults.empty());
    EXPECT_EQ(host.Faults().Total(), 0u);
}

TEST_F(GuardTest, AWritePastTheContextIsReportedAndUndone) {
    const CallRecord call = StartWith([](HostContext* context, DriverSlot*) {
        // Two bytes past the end in one call make a single Guard fault, and the host puts the
        // bytes back.
        Bytes(context)[sizeof(HostContext)] = 0;
        Bytes(context)[sizeof(HostContext) + 3] = 0;
    });
    EXPECT_TRUE(Mentions(call, "HostContext: driver wrote past the end")) << call.faults.size();
    EXPECT_EQ(host.Faults().Count(FaultKind::Guard), 1u);
    // Repaired: the next clean call raises nothing.
    EXPECT_TRUE(StartWith([](HostContext*, DriverSlot*) {}).faults.empty());
}

TEST_F(GuardTest, AWriteBeforeTheContextIsReported) {
    const CallRecord call =
        StartWith([](HostContext* context, DriverSlot*) { Bytes(context)[-1] = 0; });
    EXPECT_TRUE(Mentions(call, "HostContext: driver wrote before the record"));
}

// Host-area writes are reported by their byte offset within HostContext. The online and tableSizes
// fields are restored after the call, to 1 and 256 under the default config.
TEST_F(GuardTest, TheContextsHostAreasAndFieldsAreTheHosts) {
    const CallRecord area = StartWith([](HostContext* context, DriverSlot*) {
        context->hostArea8[0] ^= 0xFF;
        context->hostArea76[4] ^= 0xFF;
    });
    EXPECT_TRUE(Mentions(
        area, "byte " + std::to_string(offsetof(HostContext, hostArea8)) + " (host area)"));
    EXPECT_TRUE(Mentions(
        area, "byte " + std::to_string(offsetof(HostContext, hostArea76) + 4) + " (host area)"));
    const CallRecord fields = StartWith([](HostContext* context, DriverSlot*) {
        context->online = 0;
        context->tableSizes[framework::Words] = 60000;
    });
    EXPECT_TRUE(Mentions(fields, "(online)"));
    EXPECT_TRUE(Mentions(fields, "(tableSizes)"));
    EXPECT_EQ(uint32_t{host.Context().online}, 1u);  // packed field: read by value
    EXPECT_EQ(host.Context().tableSizes[framework::Words], 256);
}

// The slot gets the same three checks as the context: its host area, the bytes past its end and
// the bytes before it.
TEST_F(GuardTest, TheSlotsHostAreaAndItsSurroundingsAreGuarded) {
    const CallRecord area =
        StartWith([](HostContext*, DriverSlot* slot) { slot->hostArea[0] ^= 0xFF; });
    EXPECT_TRUE(Mentions(area, "DriverSlot of instance 1: driver wrote byte 0 (host area)"));
    const CallRecord past =
        StartWith([](HostContext*, DriverSlot* slot) { Bytes(slot)[sizeof(DriverSlot)] = 0x12; });
    EXPECT_TRUE(Mentions(past, "DriverSlot of instance 1: driver wrote past the end"));
    const CallRecord before =
        StartWith([](HostContext*, DriverSlot* slot) { Bytes(slot)[-4] = 0x12; });
    EXPECT_TRUE(Mentions(before, "DriverSlot of instance 1: driver wrote before"));
}

// Outside a create, a tableIndex change is a fault and is put back to 0. On the second create the
// fake appends, so instance 2 gets 1.
TEST_F(GuardTest, TableIndexIsTheDriversOnlyOnCreate) {
    const CallRecord call = StartWith([](HostContext*, DriverSlot* slot) { slot->tableIndex = 3; });
    EXPECT_TRUE(Mentions(call, "(tableIndex)"));
    EXPECT_EQ(host.TableIndex(1), 0u);  // put back
    // On a create the driver writes it: no fault.
    EXPECT_TRUE(host.Call(2, framework::CreateDefault).faults.empty());
    EXPECT_EQ(host.TableIndex(2), 1u);
}

// Index 256 is one past the end of the default 256-word table.
TEST_F(GuardTest, AWritePastTheWordTableIsReported) {
    const CallRecord call = StartWith([](HostContext* context, DriverSlot*) {
        context->words[context->tableSizes[framework::Words]] = 0x1234;
    });
    EXPECT_TRUE(Mentions(call, "word table: word 256 (past the end"));
}

// seenPath is static because a lambda with no captures is needed to convert to the entry's
// function-pointer type; after the call it shows the host restored the byte the driver changed.
TEST_F(GuardTest, TheParameterFilePathIsReadOnly) {
    static char* seenPath = nullptr;
    refhost::DriverLibrary writer;
    writer.Wrap(
        [](uint32_t, uint32_t, HostContext*, DriverSlot* slot, const char* path) -> int32_t {
            seenPath = const_cast<char*>(path);
            seenPath[0] = 'X';
            slot->tableIndex = 0;
            return 0;
        });
    Host other(writer);
    const CallRecord call = other.Call(1, framework::CreateDefault);
    EXPECT_TRUE(Mentions(call, "parameter-file path: driver wrote byte 0"));
    EXPECT_EQ(seenPath[0], 't');  // "tervolan-params.ini" put back
}

// Bit 100000 lies beyond every table and service code 9 is unknown: one Bit fault and one Service
// fault, both on this call's record.
TEST_F(GuardTest, BitAndServiceCallsOutOfRangeAreDriverFaults) {
    const CallRecord call = StartWith([](HostContext* context, DriverSlot*) {
        context->setBit(100000, 1);
        context->HostService(9, 0, 0, 0);
    });
    EXPECT_EQ(host.Faults().Count(FaultKind::Bit), 1u);
    EXPECT_EQ(host.Faults().Count(FaultKind::Service), 1u);
    EXPECT_EQ(call.faults.size(), 2u);
}

}  // namespace
