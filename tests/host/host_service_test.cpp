// HostService: codes 0 to 3 against a card bus, code 6, and the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fake_driver.h"
#include "refhost/host.h"

namespace {

using framework::DriverInstance;
using refhost::FaultKind;
using refhost::FaultLog;
using refhost::HostServices;
using refhost::MemoryBus;

// Pointers and function pointers travel as the uintptr_t arguments of a service call.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
uintptr_t Address(framework::InstanceServiceFn f) { return reinterpret_cast<uintptr_t>(f); }

// Services over an in-memory bus, with faults going to the fixture's own log.
class HostServiceTest : public ::testing::Test {
protected:
    MemoryBus bus;
    FaultLog faults;
    HostServices services{bus, faults};
};

// Each code's calls are counted separately: one write and one read give a count of one for each.
TEST_F(HostServiceTest, Codes0And1ReadAndWriteOneByte) {
    uint8_t byte = 0x5A;
    EXPECT_EQ(services.Call(framework::WriteCardByte, 0x300, Address(&byte), 0), 0);
    EXPECT_EQ(bus.ReadByte(0x300), 0x5A);
    bus.WriteByte(0x301, 0xC3);
    EXPECT_EQ(services.Call(framework::ReadCardByte, 0x301, Address(&byte), 0), 0);
    EXPECT_EQ(byte, 0xC3);
    EXPECT_EQ(services.CallCount(0), 1u);
    EXPECT_EQ(services.CallCount(1), 1u);
}

// Five bytes go to 0xF300 through 0xF304 and read back unchanged.
TEST_F(HostServiceTest, Codes2And3MoveBlocksAtConsecutiveAddresses) {
    const uint8_t out[5] = {'S', 'V', '-', 'P', 'C'};
    EXPECT_EQ(services.Call(framework::WriteCardBlock, 0xF300, Address(out), 5), 0);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(bus.ReadByte(0xF300 + i), out[i]);
    uint8_t in[5] = {};
    EXPECT_EQ(services.Call(framework::ReadCardBlock, 0xF300, Address(in), 5), 0);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 5), std::vector<uint8_t>(out, out + 5));
    // A count of 0 moves nothing, even without a buffer.
    EXPECT_EQ(services.Call(framework::ReadCardBlock, 0, 0, 0), 0);
    EXPECT_EQ(faults.Total(), 0u);
}

// 0x1000F reaches 0x000F: addresses are taken modulo 0x10000.
TEST_F(HostServiceTest, AddressesWrapAt64KiB) {
    uint8_t byte = 0x77;
    services.Call(framework::WriteCardByte, 0x1000F, Address(&byte), 0);
    EXPECT_EQ(bus.ReadByte(0x000F), 0x77);
}

// Reads bus address 0x10 into the record's first byte and returns 1000 plus it; with 42 on the bus
// the result is 1042.
int32_t TV_CDECL ServiceProbe(DriverInstance* instance) {
    // The function uses codes 0 to 3 meanwhile, like a driver's cyclic work.
    auto* record = reinterpret_cast<uint8_t*>(instance);
    HostServices::Entry(framework::ReadCardByte, 0x10, Address(record), 0);
    return 1000 + record[0];
}

// ScopedCurrent makes these services the ones the static Entry reaches, so the nested code-0 call
// inside the function is counted too.
TEST_F(HostServiceTest, Code6CallsTheFunctionWithTheInstanceAndReturnsItsResult) {
    bus.WriteByte(0x10, 42);
    uint8_t record[8] = {};
    HostServices::ScopedCurrent current(&services);
    EXPECT_EQ(HostServices::Entry(framework::RunInstanceFunction, Address(&ServiceProbe),
                                  Address(record), 0),
              1042);
    EXPECT_EQ(record[0], 42);
    EXPECT_EQ(services.CallCount(6), 1u);
    EXPECT_EQ(services.CallCount(0), 1u);
}

// Seven faults: four unknown codes, a null byte buffer, a null function for code 6, and a block
// count of 0x10001 (65537 bytes, more than 64 KiB). An unknown code is still counted.
TEST_F(HostServiceTest, OtherCodesAndBadArgumentsAnswerMinusOneAndAreFaults) {
    for (uint32_t code : {4u, 5u, 7u, 0x100u}) {
        EXPECT_EQ(services.Call(code, 0, 0, 0), -1) << code;
    }
    EXPECT_EQ(services.Call(framework::ReadCardByte, 0x300, 0, 0), -1);
    EXPECT_EQ(services.Call(framework::RunInstanceFunction, 0, 0, 0), -1);
    uint8_t buffer[1];
    EXPECT_EQ(services.Call(framework::ReadCardBlock, 0, Address(buffer), 0x10001), -1);
    EXPECT_EQ(faults.Count(FaultKind::Service), 7u);
    EXPECT_EQ(services.CallCount(0x100), 1u);
}

// With no current services Entry answers -1 and bumps a process-wide counter, so the check
// compares against the count taken before.
TEST(HostServiceOrphans, ACallWithNothingCurrentIsCounted) {
    const uint64_t before = HostServices::OrphanCalls();
    EXPECT_EQ(HostServices::Entry(framework::ReadCardByte, 0, 0, 0), -1);
    EXPECT_EQ(HostServices::OrphanCalls(), before + 1);
}

// A bus of the caller's: every access recorded ("r<address>", "w<address>=<value>").
class RecordingBus : public refhost::CardBus {
public:
    // Answers the low byte of the address, so a read of 0x701 gives 0x01 and results are
    // predictable.
    uint8_t ReadByte(uint32_t address) override {
        char entry[32];
        std::snprintf(entry, sizeof entry, "r%u", address);
        log.emplace_back(entry);
        return static_cast<uint8_t>(address);
    }
    void WriteByte(uint32_t address, uint8_t value) override {
        char entry[32];
        std::snprintf(entry, sizeof entry, "w%u=%u", address, static_cast<unsigned>(value));
        log.emplace_back(entry);
    }
    std::vector<std::string> log;
};

// The host is given the caller's bus. On ReadInputs the hook writes 9 at 0x300 (768) and reads two
// bytes at 0x700 (1792, 1793); block[1] becomes the call's result.
TEST(HostServiceThroughHost, ADriverReachesThePluggedBusThroughItsContext) {
    hosttest::ResetFake();
    refhost::DriverLibrary driver;
    driver.Wrap(&hosttest::FakeEntry);
    RecordingBus bus;
    refhost::Host host(driver, {}, &bus);
    ASSERT_TRUE(host.Call(1, framework::CreateDefault).Succeeded());
    hosttest::Fake().hook = [](framework::HostContext* context, framework::DriverSlot*, uint32_t,
                               uint32_t command) -> int32_t {
        if (command != framework::ReadInputs) return 0;
        uint8_t byte = 9;
        context->HostService(framework::WriteCardByte, 0x300, Address(&byte), 0);
        uint8_t block[2] = {};
        context->HostService(framework::ReadCardBlock, 0x700, Address(block), 2);
        return block[1];
    };
    EXPECT_EQ(host.Call(1, framework::ReadInputs).result, 0x01);  // 0x701 & 0xFF
    EXPECT_EQ(bus.log, (std::vector<std::string>{"w768=9", "r1792", "r1793"}));
    EXPECT_EQ(&host.Bus(), &bus);
    // The fake is process-wide, so the hook is cleared before the next test.
    hosttest::Fake().hook = nullptr;
}

}  // namespace
