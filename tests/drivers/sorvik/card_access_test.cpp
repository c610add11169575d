// Register addresses, the command handshake and its time-outs, and the
// taking of card messages, through the host's service function.
#include "card_access.h"

#include <gtest/gtest.h>

#include "sorvik_rig.h"
#include "svpc/card_registers.h"

namespace sorvik_test {
namespace {

using sorvik::SvpcCard;

// An expected bus address for each base and register number r.
struct AddressCase {
    int32_t base;
    uint32_t r;
    uint32_t address;
};

TEST(CardAddressTest, PagesRideOnAddressBits10To15) {
    // In these cases the low four bits of r are added to base and r / 16 goes into bits 10 to 15.
    // For example, r 968 is 0x3C8, so the address is 0x300 + 8 + (0x3C << 10) = 0xF308.
    const AddressCase cases[] = {
        {0x300, 0, 0x300},     {0x300, 15, 0x30F},   {0x300, 16, 0x700},    {0x300, 968, 0xF308},
        {0x300, 1023, 0xFF0F}, {0x200, 976, 0xF600}, {0x3F0, 1019, 0xFFFB},
    };
    for (const AddressCase& c : cases) {
        EXPECT_EQ(sorvik::CardAddress(c.base, c.r), c.address) << c.base << " " << c.r;
        // Also ties the driver's address formula to the simulator's, so both sides decode the same
        // address.
        EXPECT_EQ(sorvik::CardAddress(c.base, c.r), svpc::CardAddress(c.base, c.r));
    }
}

class CardAccessTest : public ::testing::Test {
protected:
    CardAccessTest() {
        testsupport::UseParameterFile(rig.host.ParameterFile().c_str(), rig.host.context());
    }
    size_t Reads() const { return Count(framework::ReadCardByte); }
    size_t Writes() const { return Count(framework::WriteCardByte); }
    // Counts the recorded service calls carrying the given code. Reads and Writes use this for
    // byte reads and byte writes.
    size_t Count(uint32_t code) const {
        size_t n = 0;
        for (const auto& call : rig.host.ServiceCalls()) n += call.code == code ? 1 : 0;
        return n;
    }

    SorvikRig rig;
};

TEST_F(CardAccessTest, EveryRegisterIsReachedAtItsCardAddress) {
    svpc::Card& card = rig.AddCard(0x340, {});
    const SvpcCard access(0x340);
    EXPECT_TRUE(access.CheckSignature());
    // No card sits at 0x300, so its signature check must fail.
    EXPECT_FALSE(SvpcCard(0x300).CheckSignature());
    access.WriteRegister(sorvik::kDigitalOutputs + 5, 0xA5);
    const uint8_t block[4] = {1, 2, 3, 4};
    // Bytes 1 to 4 go to the high registers of analog outputs 8 to 11, so output 9 gets high byte
    // 2, which is 0x0200.
    access.WriteBlock(sorvik::kAnalogOutputsHigh + 8, block, 4);
    EXPECT_EQ(card.DigitalOutput(5), 0xA5);
    EXPECT_EQ(card.AnalogOutput(9), 0x0200);
    EXPECT_EQ(card.Counters().strayWrites, 0u);
    // No write reached an address that no card claims.
    EXPECT_EQ(rig.bus.UnclaimedWrites(), 0u);
}

TEST_F(CardAccessTest, AReadyCardCostsTwoReadsPerWait) {
    svpc::Card& card = rig.AddCard(0x300, {});
    const SvpcCard access(0x300);
    // Passing true waits both before and after writing the code. At two reads per wait, that gives
    // 4 reads, and the code alone is the 1 write.
    EXPECT_EQ(access.SendCommand(true, sorvik::kQuerySettingL), 0);
    EXPECT_EQ(Reads(), 4u);
    EXPECT_EQ(Writes(), 1u);
    EXPECT_EQ(access.ReadAnswer(), 31);
    EXPECT_EQ(card.Commands().back().code, sorvik::kQuerySettingL);
}

TEST_F(CardAccessTest, ParametersGoOutFirstAsBytes) {
    svpc::Card& card = rig.AddCard(0x300, {});
    const int32_t wd = 500;
    // 500 is 0x1F4, so P1 is the low byte 0xF4 and P2 is the high byte 0x01.
    EXPECT_EQ(SvpcCard(0x300).SendCommand(false, sorvik::kSetWatchdog, wd & 0xFF, wd >> 8), 0);
    const auto& calls = rig.host.ServiceCalls();
    // Passing false leaves only the ready wait before sending: two reads, then the three writes in
    // the order P1, P2, code.
    ASSERT_EQ(calls.size(), 5u);  // two reads, P1, P2, code
    EXPECT_EQ(calls[2].a, sorvik::CardAddress(0x300, sorvik::kCommandParam1));
    EXPECT_EQ(calls[3].a, sorvik::CardAddress(0x300, sorvik::kCommandParam2));
    EXPECT_EQ(calls[4].a, sorvik::CardAddress(0x300, sorvik::kCommandRegister));
    const svpc::CommandRecord sent = card.Commands().back();
    EXPECT_EQ(sent.param1, 0xF4);
    EXPECT_EQ(sent.param2, 0x01);
}

TEST_F(CardAccessTest, ACommandRegisterThatNeverFreesGivesUpAfter2000MsWithoutWriting) {
    svpc::CardSetup setup;
    setup.faults.commandStuck = true;
    rig.AddCard(0x300, setup);
    const uint32_t before = rig.clock.NowMs();
    EXPECT_EQ(SvpcCard(0x300).SendCommand(true, sorvik::kSetBaud, 3), -1);
    const uint32_t waited = rig.clock.NowMs() - before;
    // The wait must end past 2000 ms and at most 10 ms later.
    EXPECT_GT(waited, 2000u);
    EXPECT_LE(waited, 2010u);
    // The register never freed, so not even the command code was written.
    EXPECT_EQ(Writes(), 0u);
}

TEST_F(CardAccessTest, ACommandNeverCompletedGivesUpAfter2000MsOnceWritten) {
    svpc::CardSetup setup;
    setup.faults.neverReadyAfter = 0;
    svpc::Card& card = rig.AddCard(0x300, setup);
    const SvpcCard access(0x300);
    const uint32_t before = rig.clock.NowMs();
    EXPECT_EQ(access.SendCommand(true, sorvik::kQueryBaud), -1);
    const uint32_t waited = rig.clock.NowMs() - before;
    EXPECT_GT(waited, 2000u);
    EXPECT_LE(waited, 2010u);
    EXPECT_EQ(Writes(), 1u);  // the code went out
    EXPECT_EQ(card.Counters().commands, 1u);
    // The next command's first wait times out too.
    EXPECT_EQ(access.WaitReady(), -1);
}

TEST_F(CardAccessTest, NoMessageReadsOnlyTheFlag) {
    rig.AddCard(0x300, {});
    // Pre-filled with 9s to show that, when no message is flagged, the single flag read leaves the
    // parameters untouched.
    sorvik::CardMessage message{{9, 9, 9, 9}};
    EXPECT_EQ(SvpcCard(0x300).ReadMessage(message), 0);
    EXPECT_EQ(rig.host.ServiceCalls().size(), 1u);
    EXPECT_EQ(message.parameters[0], 9);
}

TEST_F(CardAccessTest, AMessageIsTakenInParameterOrderAndCleared) {
    svpc::CardSetup setup;
    setup.messages.push_back({0, 0x42, {0x10, 0x11, 0x12, 0x13}});
    svpc::Card& card = rig.AddCard(0x300, setup);
    const SvpcCard access(0x300);
    // The message is checked as waiting only after a kStatusRefresh command has completed.
    ASSERT_EQ(access.SendCommand(true, sorvik::kStatusRefresh), 0);
    ASSERT_TRUE(card.MessageWaiting());
    sorvik::CardMessage message{};
    EXPECT_EQ(access.ReadMessage(message), 0x42);
    EXPECT_EQ(message.parameters[0], 0x10);
    EXPECT_EQ(message.parameters[1], 0x11);
    EXPECT_EQ(message.parameters[2], 0x12);
    EXPECT_EQ(message.parameters[3], 0x13);
    EXPECT_FALSE(card.MessageWaiting());
    // Taking the message clears both the flag register and the status register without any stray
    // write.
    EXPECT_EQ(card.Peek(sorvik::kMessageFlagRegister), 0);
    EXPECT_EQ(card.Peek(sorvik::kStatusRegister), 0);
    EXPECT_EQ(card.Counters().strayWrites, 0u);
}

}  // namespace
}  // namespace sorvik_test
