// Field inputs that change over time under the scenario, and outputs written
// by the driver.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "svpc/card_registers.h"

namespace svpc_test {
namespace {

using namespace svpc;

class FieldIoTest : public CardFixture {
protected:
    // Digital input modules at 3 (walk, 100 ms) and 10 (count, 50 ms), analog
    // input channels 0 (ramp 1000 .. 1300 by 100, every 200 ms), 1 (square
    // 0x1234 / 0xABCD, 30 ms), 2 (fixed), 3 (fixed at 0xFFFF); a running
    // network; the clock at the card's power-up.
    Card& StartedCard() {
        CardSetup setup = SmallNetwork();
        setup.digitalInputs[3] = FieldInput::Walk(100);
        setup.digitalInputs[10] = FieldInput::Count(50);
        setup.analogInputs[0] = FieldInput::Ramp(1000, 1300, 100, 200);
        setup.analogInputs[1] = FieldInput::Square(0x1234, 0xABCD, 30);
        setup.analogInputs[2] = FieldInput::Fixed(500);
        setup.analogInputs[3] = FieldInput::Fixed(0xFFFF);
        setup.startMs = 0;
        powerUp_ = clock.NowMs();
        Card& card = AddCard(0x300, setup);
        EXPECT_EQ(client_.StartNetwork({}, Modules(setup)), kNetworkRunning);
        return card;
    }
    void At(uint32_t msSincePowerUp) { clock.Set(powerUp_ + msSincePowerUp); }
    uint16_t Analog(uint16_t channel) {
        uint8_t low[4];
        uint8_t high[4];
        client_.ReadBlock(kAnalogInputLow, low, 4);
        client_.ReadBlock(kAnalogInputHigh, high, 4);
        return static_cast<uint16_t>(low[channel] | high[channel] << 8);
    }

    CardClient client_ = Client(0x300);
    uint32_t powerUp_ = 0;
};

TEST_F(FieldIoTest, InputsFollowTheirBehaviourOnTheCardsClock) {
    StartedCard();
    struct Expected {
        uint32_t at;
        uint8_t walk, count;
        uint16_t ramp, square;
    };
    const Expected table[] = {
        {1000, 0x04, 20, 1100, 0xABCD},
        {1150, 0x08, 23, 1100, 0x1234},
        {1599, 0x80, 31, 1300, 0xABCD},
        {1600, 0x01, 32, 1000, 0xABCD},  // the walk and the ramp start again
        {13050, 0x04, 5, 1100, 0xABCD},  // the count wraps at 256
    };
    for (const Expected& e : table) {
        At(e.at);
        SCOPED_TRACE(e.at);
        EXPECT_EQ(client_.Read(kDigitalInputs + 3), e.walk);
        EXPECT_EQ(client_.Read(kDigitalInputs + 10), e.count);
        EXPECT_EQ(Analog(0), e.ramp);
        EXPECT_EQ(Analog(1), e.square);
        EXPECT_EQ(Analog(2), 500);
        EXPECT_EQ(Analog(3), 0xFFFF);
    }
    // No module installed at 4: nothing there.
    EXPECT_EQ(client_.Read(kDigitalInputs + 4), 0);
}

TEST_F(FieldIoTest, InputsHoldTheirLastValuesWhileTheNetworkIsStopped) {
    Card& card = StartedCard();
    At(1000);
    const uint8_t before = client_.Read(kDigitalInputs + 10);
    ASSERT_TRUE(client_.Send(kStopNetwork, true));
    At(5000);
    EXPECT_EQ(client_.Read(kDigitalInputs + 10), before);
    card.SetDigitalInput(10, FieldInput::Fixed(0x42));
    EXPECT_EQ(client_.Read(kDigitalInputs + 10), before);
    ASSERT_EQ(client_.StartNetwork({}, Modules(SmallNetwork())), kNetworkRunning);
    EXPECT_EQ(client_.Read(kDigitalInputs + 10), 0x42);
    // Writes to the input image are the driver's mistake: ignored, counted.
    client_.Write(kDigitalInputs + 10, 0);
    EXPECT_EQ(client_.Read(kDigitalInputs + 10), 0x42);
    EXPECT_EQ(card.Counters().strayWrites, 1u);
    EXPECT_EQ(card.Counters().lastStrayRegister, kDigitalInputs + 10);
}

TEST_F(FieldIoTest, OutputsWrittenInBlocksAreReadBack) {
    Card& card = StartedCard();
    const uint8_t low[4] = {0x34, 0x00, 0xFF, 0x01};
    const uint8_t high[4] = {0x12, 0x80, 0xFF, 0x00};
    client_.WriteBlock(kAnalogOutputLow + 4, low, 4);
    client_.WriteBlock(kAnalogOutputHigh + 4, high, 4);
    client_.Write(kDigitalOutputs + 3, 0xC3);
    EXPECT_EQ(card.AnalogOutput(4), 0x1234);
    EXPECT_EQ(card.AnalogOutput(5), 0x8000);
    EXPECT_EQ(card.AnalogOutput(6), 0xFFFF);
    EXPECT_EQ(card.AnalogOutput(7), 0x0001);
    EXPECT_EQ(card.AnalogOutput(8), 0);
    EXPECT_EQ(card.DigitalOutput(3), 0xC3);
}

}  // namespace
}  // namespace svpc_test
