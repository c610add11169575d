// The typed host service against the reference host's card bus.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/driver.h"
#include "framework/host_service.h"
#include "refhost/card_bus.h"
#include "test_host.h"

namespace {

// A driver function run by the host (code 6): it reads card byte 0x300 and
// answers it, plus the instance's first byte to show which instance it got.
int32_t TV_CDECL ReadThroughTheHost(framework::DriverInstance* instance) {
    // Adds the card byte and the instance's first byte. In the second test, card 40 plus instance
    // byte 2 gives 42, which shows that the host handed back the same instance pointer.
    return framework::CardReadByte(0x300) + *reinterpret_cast<const uint8_t*>(instance);
}

class CardAccess : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the driver library's state so that each test starts without a remembered context
        // or service.
        framework::LibraryLoaded(nullptr);
        // Every DriverEntry call keeps the context's service function.
        testsupport::UseParameterFile(nullptr, host_.context());
    }
    // Each test must leave the host with no recorded faults; the message lists them otherwise.
    void TearDown() override { EXPECT_TRUE(host_.Clean()) << host_.DescribeFaults(); }
    // Counts how many times the host's service table was entered with this code, so a test can
    // tell one block call from several byte calls.
    uint64_t Calls(uint32_t code) { return host_.Host().Services().CallCount(code); }

    refhost::MemoryBus bus_;
    testsupport::TestHost host_{{.bus = &bus_}};
};

TEST_F(CardAccess, BytesAndBlocksReachTheCardAtTheirAddresses) {
    ASSERT_TRUE(framework::HostServiceAvailable());
    // A high address, to check that the full address reaches the bus and is not cut to a low
    // range.
    framework::CardWriteByte(0xF308, 0xFF);
    EXPECT_EQ(bus_.ReadByte(0xF308), 0xFF);
    bus_.WriteByte(0x30F, 0x42);
    EXPECT_EQ(framework::CardReadByte(0x30F), 0x42);

    const uint8_t signature[5] = {'S', 'V', '-', 'P', 'C'};
    framework::CardWriteBlock(0xF300, signature, 5);
    uint8_t back[5] = {};
    framework::CardReadBlock(0xF300, back, 5);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 5), std::vector<uint8_t>(signature, signature + 5));
    // Each helper costs exactly one service call; the five-byte block goes through once, not byte
    // by byte.
    EXPECT_EQ(Calls(framework::ReadCardByte), 1u);
    EXPECT_EQ(Calls(framework::WriteCardByte), 1u);
    EXPECT_EQ(Calls(framework::ReadCardBlock), 1u);
    EXPECT_EQ(Calls(framework::WriteCardBlock), 1u);
}

TEST_F(CardAccess, TheHostRunsADriverFunctionOnAnInstance) {
    bus_.WriteByte(0x300, 40);
    uint8_t instance[4] = {2, 0, 0, 0};
    EXPECT_EQ(framework::RunInstanceService(&ReadThroughTheHost,
                                            reinterpret_cast<framework::DriverInstance*>(instance)),
              42);
    EXPECT_EQ(Calls(framework::RunInstanceFunction), 1u);
    EXPECT_EQ(Calls(framework::ReadCardByte), 1u);
}

TEST_F(CardAccess, WithoutAServiceFunctionNothingIsCalled) {
    // With the service turned off, the context is given to the framework again so that it drops
    // the service function it kept from SetUp.
    host_.SetServiceEnabled(false);
    testsupport::UseParameterFile(nullptr, host_.context());
    EXPECT_FALSE(framework::HostServiceAvailable());
    bus_.WriteByte(0x10, 9);
    // Without a service, reads answer 0 whatever the card holds, writes leave the bus unchanged,
    // and RunInstanceService answers -1.
    EXPECT_EQ(framework::CardReadByte(0x10), 0);
    framework::CardWriteByte(0x10, 1);
    EXPECT_EQ(bus_.ReadByte(0x10), 9);
    uint8_t instance[4] = {};
    EXPECT_EQ(framework::RunInstanceService(&ReadThroughTheHost,
                                            reinterpret_cast<framework::DriverInstance*>(instance)),
              -1);
    // None of service codes 0 to 7 was entered.
    for (uint32_t code = 0; code < 8; ++code) EXPECT_EQ(Calls(code), 0u);
}

}  // namespace
