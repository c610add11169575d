// The cycle of an active instance: status words, digital and analog inputs
// and outputs packed in address order, the analog debounce, outputs to zero,
// and host tables that the settings overrun.
#include <gtest/gtest.h>

#include "card_access.h"
#include "framework/driver.h"
#include "sorvik_rig.h"
#include "svpc/card_registers.h"

namespace sorvik_test {
namespace {

svpc::FieldInput Fixed(uint16_t value) { return svpc::FieldInput::Fixed(value); }

// A card whose installed network is what the instance programs; started.
class CycleTest : public ::testing::Test {
protected:
    explicit CycleTest(RigConfig config = {}) : rig(config) {}

    // Installs and programs the modules of `modules` (address, byte) and
    // starts the instance.
    svpc::Card& StartWith(std::initializer_list<std::pair<int, uint8_t>> modules,
                          void (*adjust)(sorvik::SorvikInstance&) = nullptr) {
        svpc::CardSetup setup;
        setup.installed.stations[0] = svpc::kPresentStation;
        setup.startMs = 100;
        use = &rig.Create(1);
        use->nbstation = 2;
        use->confstation[0] = 0xF0;
        for (const auto& [address, type] : modules) {
            setup.installed.modules[address] = type;
            use->confmodule[address] = type;
        }
        if (adjust != nullptr) adjust(*use);
        svpc::Card& card = rig.AddCard(0x300, setup);
        EXPECT_EQ(rig.Call(1, framework::Start), 0) << ::testing::PrintToString(rig.MessageTexts());
        return card;
    }
    size_t ServiceCalls(uint32_t code) const {
        size_t n = 0;
        for (const auto& call : rig.host.ServiceCalls()) n += call.code == code ? 1 : 0;
        return n;
    }

    SorvikRig rig;
    sorvik::SorvikInstance* use = nullptr;
};

TEST_F(CycleTest, AnInactiveInstanceChangesNothing) {
    svpc::Card& card = rig.AddCard(0x300, SorvikRig::SmallNetwork());
    sorvik::SorvikInstance& inactive = rig.Create(1);
    SorvikRig::ProgramSmallNetwork(inactive);
    rig.host.Word(200) = 7;
    for (uint32_t command : {framework::ClearOutputs, framework::ReadInputs,
                             framework::WriteOutputs, framework::Reserved5}) {
        EXPECT_EQ(rig.Call(1, command), 0);
    }
    // ReadInputs and WriteOutputs still hand their function to the host.
    EXPECT_EQ(ServiceCalls(framework::RunInstanceFunction), 2u);
    EXPECT_EQ(rig.host.ServiceCalls().size(), 2u);
    EXPECT_TRUE(card.Commands().empty());
    EXPECT_EQ(rig.host.Word(200), 7);
    EXPECT_EQ(rig.host.Bits().Total(), 0u);
}

TEST_F(CycleTest, DigitalInputModulesArePackedInAddressOrder) {
    svpc::Card& card = StartWith({{3, 0x01}, {10, 0x01}}, [](auto& u) { u.boolinp = 16; });
    card.SetDigitalInput(3, Fixed(0x81));
    card.SetDigitalInput(10, Fixed(0x3C));
    rig.host.Bits().Clear();
    ASSERT_EQ(rig.Call(1, framework::ReadInputs), 0);
    // Input n is host bit inputBase + n; setBits8 chained from boolinp.
    const uint32_t base = rig.host.InputBase();
    EXPECT_EQ(rig.host.Bits().setBits8, (std::vector<uint32_t>{base + 16, base + 24}));
    for (uint32_t bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(rig.host.Input(16 + bit), ((0x81 >> bit) & 1) != 0) << bit;
        EXPECT_EQ(rig.host.Input(24 + bit), ((0x3C >> bit) & 1) != 0) << bit;
    }
    EXPECT_TRUE(rig.host.Clean()) << rig.host.DescribeFaults();
}

TEST_F(CycleTest, AnalogInputGroupsTakeFourWordsEachAfterTwoEqualReadings) {
    svpc::Card& card = StartWith({{128, 0x02},
                                  {129, 0x02},
                                  {130, 0x02},
                                  {131, 0x02},
                                  {136, 0x02},
                                  {137, 0x02},
                                  {138, 0x02},
                                  {139, 0x02}});
    for (uint8_t c = 0; c < 4; ++c) card.SetAnalogInput(c, Fixed(static_cast<uint16_t>(100 + c)));
    card.SetAnalogInput(8, Fixed(0));
    card.SetAnalogInput(11, Fixed(0xBEEF));
    for (uint32_t w = 210; w < 218; ++w) rig.host.Word(w) = 0x5555;

    ASSERT_EQ(rig.Call(1, framework::ReadInputs), 0);
    // A reading of 0 equals the value kept since the load: it goes at once.
    EXPECT_EQ(rig.host.Word(210), 0x5555);
    EXPECT_EQ(rig.host.Word(214), 0);
    EXPECT_EQ(rig.host.Word(217), 0x5555);

    ASSERT_EQ(rig.Call(1, framework::ReadInputs), 0);
    for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(rig.host.Word(210 + c), 100 + c);
    EXPECT_EQ(rig.host.Word(217), 0xBEEF);
    EXPECT_EQ(rig.host.Word(218), 0);  // nothing past the packed words

    card.SetAnalogInput(0, Fixed(200));
    ASSERT_EQ(rig.Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(rig.host.Word(210), 100);  // one cycle late
    ASSERT_EQ(rig.Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(rig.host.Word(210), 200);

    // A value that changes at every cycle never reaches its word.
    for (int cycle = 0; cycle < 6; ++cycle) {
        card.SetAnalogInput(1, Fixed(cycle % 2 == 0 ? 300 : 301));
        ASSERT_EQ(rig.Call(1, framework::ReadInputs), 0);
    }
    EXPECT_EQ(rig.host.Word(211), 101);
}

TEST_F(CycleTest, OutputsGoToTheirModulesAndClearOutputsZeroesThem) {
    svpc::Card& card = StartWith(
        {{2, 0x10}, {5, 0x11}, {252, 0x20}, {253, 0x20}, {254, 0x20}, {255, 0x20}}, [](auto& u) {
            u.boolout = 4;
            u.wordout = 300;
        });
    for (uint32_t n = 4; n < 12; ++n) rig.host.SetOutput(n, n % 3 == 0);  // module 2
    for (uint32_t n = 12; n < 20; ++n) rig.host.SetOutput(n, true);       // module 5
    rig.host.Word(300) = 0x1234;
    rig.host.Word(303) = 0xFFFF;
    ASSERT_EQ(rig.Call(1, framework::WriteOutputs), 0);
    EXPECT_EQ(card.DigitalOutput(2), 0x24);  // outputs 6 and 9: bits 2 and 5
    EXPECT_EQ(card.DigitalOutput(5), 0xFF);
    EXPECT_EQ(card.Peek(svpc::kAnalogOutputLow + 124), 0x34);
    EXPECT_EQ(card.Peek(svpc::kAnalogOutputHigh + 124), 0x12);
    EXPECT_EQ(card.AnalogOutput(127), 0xFFFF);

    ASSERT_EQ(rig.Call(1, framework::ClearOutputs), 0);
    EXPECT_EQ(card.DigitalOutput(2), 0);
    EXPECT_EQ(card.DigitalOutput(5), 0);
    for (uint8_t c = 124; c < 128; ++c) EXPECT_EQ(card.AnalogOutput(c), 0) << int{c};
    EXPECT_EQ(card.Counters().strayWrites, 0u);
}

TEST_F(CycleTest, AStatusReadWithoutMessageUpdatesOnlyTheStateWord) {
    svpc::Card& card = StartWith({{0, 0x01}});
    for (uint32_t k = 1; k < 6; ++k) rig.host.Word(200 + k) = 0x7777;
    rig.host.Word(200) = 0;
    card.ClearCommands();
    ASSERT_EQ(rig.Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(rig.host.Word(200), svpc::kNetworkRunning);
    for (uint32_t k = 1; k < 6; ++k) EXPECT_EQ(rig.host.Word(200 + k), 0x7777);
    ASSERT_EQ(card.Commands().size(), 1u);
    EXPECT_EQ(card.Commands()[0].code, sorvik::kStatusRefresh);
}

TEST_F(CycleTest, AStatusReadThatTimesOutSkipsTheInputs) {
    svpc::Card& card = StartWith({{0, 0x01}});
    svpc::CardFaults faults;
    faults.commandStuck = true;
    card.SetFaults(faults);
    rig.host.Bits().Clear();
    EXPECT_EQ(rig.Call(1, framework::ReadInputs), -1);
    EXPECT_EQ(ServiceCalls(framework::RunInstanceFunction), 0u);
    EXPECT_EQ(rig.host.Bits().Total(), 0u);
}

// A host of 20 inputs, 20 outputs and 204 words, under settings that reach
// past every table: nothing is written or read outside them, with the host's
// range checks on or off.
struct SmallHostCycleTest : CycleTest {
    SmallHostCycleTest() : CycleTest({.inputs = 20, .outputs = 20, .words = 204, .online = 0}) {}
};

TEST_F(SmallHostCycleTest, SettingsBeyondTheTablesNeverReachPastThem) {
    svpc::Card& card = StartWith(
        {{0, 0x11}, {1, 0x11}, {2, 0x11}, {128, 0x22}, {129, 0x22}, {130, 0x22}, {131, 0x22}},
        [](auto& u) {
            u.worderr = 201;  // words 201..206, the table ends at 203
            u.boolinp = 12;   // modules 0..2: inputs 12..35
            u.boolout = 12;
            u.wordinp = 202;  // words 202..205
            u.wordout = 60000;
        });
    card.QueueMessage({0, 0x21, {1, 2, 3, 4}});
    card.SetDigitalInput(0, Fixed(0xFF));
    card.SetDigitalInput(1, Fixed(0xFF));
    for (uint8_t c = 0; c < 4; ++c) card.SetAnalogInput(c, Fixed(0));
    for (uint32_t n = 0; n < 20; ++n) rig.host.SetOutput(n, true);
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(rig.Call(1, framework::ReadInputs), 0);
        ASSERT_EQ(rig.Call(1, framework::WriteOutputs), 0);
    }
    ASSERT_EQ(rig.Call(1, framework::ClearOutputs), 0);
    EXPECT_TRUE(rig.host.Clean()) << rig.host.DescribeFaults();
    EXPECT_EQ(rig.host.Word(201), svpc::kNetworkRunning);
    EXPECT_EQ(rig.host.Word(202), 0);  // the first analog word; its neighbours are not in the table
    EXPECT_TRUE(rig.host.Input(19));
    EXPECT_FALSE(rig.host.Input(11));
}

}  // namespace
}  // namespace sorvik_test
