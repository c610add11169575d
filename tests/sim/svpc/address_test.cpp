// Which register answers at which I/O address, and what answers where no card
// does.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "svpc/card_registers.h"

namespace svpc_test {
namespace {

using namespace svpc;

class AddressTest : public CardFixture {};

TEST_F(AddressTest, LiteralAddressesReachTheRegistersOfTheMapping) {
    CardSetup setup = SmallNetwork();
    // Modules at 0 and 16 let registers 0 and 16 carry the fixed inputs read back below.
    setup.installed.modules[0] = 0x01;
    setup.installed.modules[16] = 0x01;
    setup.digitalInputs[0] = FieldInput::Fixed(0x5A);
    setup.digitalInputs[16] = FieldInput::Fixed(0xA5);
    Card& card300 = AddCard(0x300, setup);
    // The second card at $200 gives the signature reads at $F600 something to answer.
    AddCard(0x200, setup);
    CardClient client = Client(0x300);
    ASSERT_EQ(client.StartNetwork({}, Modules(setup)), kNetworkRunning);

    // Registers sit in blocks of 16, each block 0x400 higher. Register 16 is block 1, offset 0:
    // 0x300 + 0x400 = 0x700. Register 968 is block 60, offset 8: 0x300 + 0xF000 + 8 = 0xF308.
    // Register 1023 is block 63, offset 15: 0xFF0F.
    EXPECT_EQ(bus.ReadByte(0x300), 0x5A);   // register 0
    EXPECT_EQ(bus.ReadByte(0x700), 0xA5);   // register 16
    EXPECT_EQ(bus.ReadByte(0xF308), 0xFF);  // register 968, ready
    EXPECT_EQ(bus.ReadByte(0xF600), 'S');   // base $200, register 976
    EXPECT_EQ(bus.ReadByte(0xF604), 'C');   // base $200, register 980

    // Register 1023 at $FF0F takes a command with its parameter from 975.
    bus.WriteByte(CardAddress(0x300, CommandParam1), 7);
    bus.WriteByte(0xFF0F, kSetStationCount);
    // The card records each command it takes with its parameter, so the write at the literal
    // address counts as a command.
    EXPECT_EQ(card300.Commands().back().code, kSetStationCount);
    EXPECT_EQ(card300.Commands().back().param1, 7);
}

TEST_F(AddressTest, EveryOutputRegisterWrittenAtItsAddressIsReadBack) {
    Card& card = AddCard(0x340, CardSetup{});
    CardClient client = Client(0x340);
    for (uint16_t c = 0; c < kIoChannels; ++c) {
        // The three values differ per channel and from each other, so any register landing on the
        // wrong channel or byte would show below.
        client.Write(static_cast<uint16_t>(kDigitalOutputs + c), static_cast<uint8_t>(c ^ 0x55));
        client.Write(static_cast<uint16_t>(kAnalogOutputLow + c), static_cast<uint8_t>(c));
        client.Write(static_cast<uint16_t>(kAnalogOutputHigh + c), static_cast<uint8_t>(~c));
    }
    for (uint8_t c = 0; c < kIoChannels; ++c) {
        EXPECT_EQ(card.DigitalOutput(c), c ^ 0x55) << "module " << int(c);
        // The analog output joins the high register above the low one, e.g. channel 1 gives
        // 0xFE01.
        EXPECT_EQ(card.AnalogOutput(c), (static_cast<uint8_t>(~c) << 8) | c)
            << "channel " << int(c);
        EXPECT_EQ(client.Read(static_cast<uint16_t>(kDigitalOutputs + c)), c ^ 0x55);
    }
    // Neither the card nor the bus may have seen a write outside a known register.
    EXPECT_EQ(card.Counters().strayWrites, 0u);
    EXPECT_EQ(bus.UnclaimedWrites(), 0u);
}

TEST_F(AddressTest, AddressesWithNoCardReadFFAndLoseWrites) {
    Card& card = AddCard(0x300, CardSetup{});
    // Misses: 0x310 is past the card's 16 addresses, 0x2F0 is below them, 0x31F is one block
    // offset too far, 0xF318 is offset 24 inside block 60, and 0 is empty space.
    const uint32_t offCard[] = {0x310, 0x2F0, 0x30F + 0x10, 0xF318, 0x0000};
    for (uint32_t address : offCard) {
        EXPECT_EQ(bus.ReadByte(address), 0xFF) << std::hex << address;
        bus.WriteByte(address, 0x12);
    }
    // Each of the five addresses is counted once as a read and once as a write, and the card sees
    // none of them.
    EXPECT_EQ(bus.UnclaimedReads(), 5u);
    EXPECT_EQ(bus.UnclaimedWrites(), 5u);
    EXPECT_EQ(card.Counters().reads + card.Counters().writes, 0u);
    // The I/O space is 16 bits wide: a wider address keeps its low 16 bits.
    EXPECT_EQ(bus.ReadByte(0x10000 + CardAddress(0x300, SignatureRegisters)), 'S');
}

TEST_F(AddressTest, AbsentCardAndWrongSignature) {
    CardSetup absent;
    absent.faults.absent = true;
    CardSetup wrong;
    wrong.faults.wrongSignature = true;
    Card& absentCard = AddCard(0x300, absent);
    AddCard(0x340, wrong);
    AddCard(0x3F0, CardSetup{});

    EXPECT_FALSE(Client(0x300).SignatureMatches());
    // An absent card reads 0xFF like empty space, while a wrong signature still answers 'S' first
    // and fails further on.
    EXPECT_EQ(Client(0x300).Read(SignatureRegisters), 0xFF);
    EXPECT_FALSE(Client(0x340).SignatureMatches());
    EXPECT_EQ(Client(0x340).Read(SignatureRegisters), 'S');
    EXPECT_TRUE(Client(0x3F0).SignatureMatches());

    // A handshake with nothing behind the address never sees a free card.
    EXPECT_FALSE(Client(0x300).Send(kStopNetwork, false));
    EXPECT_TRUE(absentCard.Commands().empty());

    // Plugged in again, it answers.
    absentCard.SetFaults(CardFaults{});
    EXPECT_TRUE(Client(0x300).SignatureMatches());
}

TEST_F(AddressTest, TwoCardsAreIndependent) {
    CardSetup setup = SmallNetwork();
    Card& first = AddCard(0x300, setup);
    Card& second = AddCard(0x340, setup);
    CardClient one = Client(0x300);
    CardClient two = Client(0x340);

    ASSERT_EQ(one.StartNetwork({}, Modules(setup)), kNetworkRunning);
    one.Write(kDigitalOutputs + 3, 0x81);
    // A command and a write to the first card must leave the second card's state, command list and
    // outputs untouched.
    EXPECT_EQ(second.State(), kNetworkStopped);
    EXPECT_TRUE(second.Commands().empty());
    EXPECT_EQ(second.DigitalOutput(3), 0);
    EXPECT_EQ(first.DigitalOutput(3), 0x81);

    two.Write(kDigitalOutputs + 3, 0x18);
    EXPECT_EQ(first.DigitalOutput(3), 0x81);
    EXPECT_EQ(second.DigitalOutput(3), 0x18);
}

TEST_F(AddressTest, BasesMustBeMultiplesOf16Below400) {
    std::string error;
    // $304 is not a multiple of 16, $400 is past the range, and a second card at $200 is refused
    // with a message.
    EXPECT_EQ(bus.AddCard(0x304, CardSetup{}, &error), nullptr);
    EXPECT_NE(error.find("$304"), std::string::npos) << error;
    EXPECT_EQ(bus.AddCard(0x400, CardSetup{}, &error), nullptr);
    ASSERT_NE(bus.AddCard(0x200, CardSetup{}, &error), nullptr);
    EXPECT_EQ(bus.AddCard(0x200, CardSetup{}, &error), nullptr);
    EXPECT_NE(error.find("two cards"), std::string::npos) << error;
}

}  // namespace
}  // namespace svpc_test
