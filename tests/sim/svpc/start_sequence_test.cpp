// The network start as a driver plays it, and the configuration read that
// answers what is installed rather than what was declared.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "svpc/card_registers.h"

namespace svpc_test {
namespace {

using namespace svpc;

class StartSequenceTest : public CardFixture {};

TEST_F(StartSequenceTest, TheDriversSequenceBringsTheNetworkToState1) {
    CardSetup setup = SmallNetwork();
    setup.startMs = 700;
    Card& card = AddCard(0x300, setup);
    CardClient client = Client(0x300);
    ASSERT_TRUE(client.SignatureMatches());

    CardClient::Settings settings;
    settings.baud = 6;
    settings.networkOption = 2;
    settings.stationCount = 3;
    settings.watchdogMs = 500;
    const uint32_t before = clock.NowMs();
    ASSERT_EQ(client.StartNetwork(settings, Modules(setup)), kNetworkRunning);
    // 700 ms after 0x08: the second state read, after two 500 ms sleeps.
    EXPECT_GE(clock.NowMs() - before, 1000u);
    EXPECT_LT(clock.NowMs() - before, 1100u);

    const ProgrammedConfig programmed = card.Programmed();
    EXPECT_EQ(programmed.baud, 6);
    EXPECT_EQ(programmed.networkOption, 2);
    EXPECT_EQ(programmed.stationCount, 3);
    // 31 is programmed although this test never sets settingL in its settings.
    EXPECT_EQ(programmed.settingL, 31);
    EXPECT_TRUE(programmed.watchdogSet);
    EXPECT_EQ(programmed.watchdogMs, 500);  // sent as 0xF4, 0x01
    EXPECT_TRUE(programmed.settingsEnded);
    EXPECT_EQ(programmed.modules[3], 0x11);
    EXPECT_EQ(programmed.modules[10], 0x01);
    EXPECT_EQ(programmed.modules[132], 0x10);
    EXPECT_EQ(programmed.modules[4], 0x00);

    const std::vector<CommandRecord> log = card.Commands();
    // The log holds at least the seven settings commands plus the start. Module declarations may
    // fall between kEndSettings and kStartNetwork, so only the first seven entries and the last
    // one are checked.
    ASSERT_GE(log.size(), 8u);
    // Parameter registers keep their values from one command to the next.
    const uint8_t expected[][3] = {{kStopNetwork, 0, 0},      {kSetSettingL, 31, 0},
                                   {kSetBaud, 6, 0},          {kSetNetworkOption, 2, 0},
                                   {kSetStationCount, 3, 0},  {kSetWatchdog, 0xF4, 0x01},
                                   {kEndSettings, 0xF4, 0x01}};
    // The watchdog's 500 is 0x01F4, sent low byte first. kEndSettings still shows that pair only
    // because the parameter registers were left as the watchdog command set them.
    for (size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_EQ(log[k].code, expected[k][0]) << k;
        EXPECT_EQ(log[k].param1, expected[k][1]) << k;
        EXPECT_EQ(log[k].param2, expected[k][2]) << k;
    }
    EXPECT_EQ(log.back().code, kStartNetwork);

    // A second sequence stops the network first and starts it again.
    ASSERT_EQ(client.StartNetwork(settings, Modules(setup)), kNetworkRunning);
    // The second run sends as many commands as the first, again starting with kStopNetwork, so the
    // log exactly doubles.
    EXPECT_EQ(card.Commands().size(), 2 * log.size());
}

// Each case uses its own card at 0x200, 0x210 or 0x220, since a card keeps its state. An empty
// module list and a station count of 0 each end in kNetworkRefused. The networkDown fault leaves
// the card starting even after 60 s of simulated time.
TEST_F(StartSequenceTest, TheNetworkDoesNotRunWithoutStationsModulesOrWhenDown) {
    CardSetup setup = SmallNetwork();
    Card& noModules = AddCard(0x200, setup);
    EXPECT_EQ(Client(0x200).StartNetwork({}, {}), kNetworkRefused);
    EXPECT_EQ(noModules.State(), kNetworkRefused);

    AddCard(0x210, setup);
    CardClient::Settings noStations;
    noStations.stationCount = 0;
    EXPECT_EQ(Client(0x210).StartNetwork(noStations, Modules(setup)), kNetworkRefused);

    setup.faults.networkDown = true;
    Card& down = AddCard(0x220, setup);
    EXPECT_EQ(Client(0x220).StartNetwork({}, Modules(setup)), kNetworkStarting);
    clock.Advance(60000);
    EXPECT_EQ(down.State(), kNetworkStarting);

    // Stopping a running network.
    setup.faults = CardFaults{};
    Card& running = AddCard(0x230, setup);
    CardClient client = Client(0x230);
    ASSERT_EQ(client.StartNetwork({}, Modules(setup)), kNetworkRunning);
    ASSERT_TRUE(client.Send(kStopNetwork, true));
    EXPECT_EQ(running.State(), kNetworkStopped);
    EXPECT_EQ(running.Programmed().modules[3], 0) << "declarations outlive the stop";
}

// The installed baud, option and station 4 differ from what StartNetwork programs, and every query
// below must answer with the installed values.
TEST_F(StartSequenceTest, QueriesAnswerTheInstalledConfiguration) {
    CardSetup setup = SmallNetwork();
    setup.installed.baud = 9;
    setup.installed.networkOption = 0x21;
    setup.installed.stations[4] = 0x70;
    Card& card = AddCard(0x300, setup);
    CardClient client = Client(0x300);
    // Programmed differently from what is installed.
    CardClient::Settings settings;
    settings.baud = 3;
    settings.stationCount = 2;
    std::vector<uint8_t> programmed(256, 0);
    programmed[3] = 0x01;
    programmed[7] = 0x10;
    ASSERT_EQ(client.StartNetwork(settings, programmed), kNetworkRunning);

    ASSERT_TRUE(client.Send(kBeginConfigurationRead, false));
    EXPECT_EQ(client.Query(kQueryStationCount), 4);  // three present stations, and the card
    EXPECT_EQ(client.Query(kQueryBaud), 9);
    EXPECT_EQ(client.Query(kQueryNetworkOption), 0x21);
    EXPECT_EQ(client.Query(kQuerySettingL), 31);
    EXPECT_EQ(client.Read(StationRegisters + 0) & 0xF0, 0xF0);
    EXPECT_EQ(client.Read(StationRegisters + 1), kPresentStation);
    EXPECT_EQ(client.Read(StationRegisters + 2), 0);
    EXPECT_EQ(client.Read(StationRegisters + 4), 0x70);
    // All 256 module addresses must answer both queries, and input + 16 × output must rebuild the
    // installed byte; for 0x11 that is 1 + 16 × 1.
    for (int m = 0; m < 256; ++m) {
        const auto address = static_cast<uint8_t>(m);
        const auto input = client.Query(kQueryInputModule, {address});
        const auto output = client.Query(kQueryOutputModule, {address});
        ASSERT_TRUE(input && output) << m;
        EXPECT_EQ(*input + 16 * *output, setup.installed.modules[m]) << m;
    }
    // All the queries belong to the one configuration read begun above, so the count is 1, and
    // strayWrites stays 0.
    EXPECT_EQ(card.Counters().configurationReads, 1u);
    EXPECT_EQ(card.Counters().strayWrites, 0u);
}

// Only the input-module query is made to hang, and the station-count query before it still
// answers. The input query returns empty once the client has waited past kWaitLimitMs of simulated
// time, leaving the card with a hung command.
TEST_F(StartSequenceTest, AConfigurationReadThatTimesOut) {
    CardSetup setup = SmallNetwork();
    setup.faults.queryTimeout = true;
    setup.faults.queryTimeoutCode = kQueryInputModule;
    Card& card = AddCard(0x300, setup);
    CardClient client = Client(0x300);
    ASSERT_EQ(client.StartNetwork({}, Modules(setup)), kNetworkRunning);
    ASSERT_TRUE(client.Send(kBeginConfigurationRead, false));
    EXPECT_EQ(client.Query(kQueryStationCount), 3);
    const uint32_t before = clock.NowMs();
    EXPECT_FALSE(client.Query(kQueryInputModule, {0}));
    EXPECT_GT(clock.NowMs() - before, CardClient::kWaitLimitMs);
    EXPECT_TRUE(card.CommandHung());
}

}  // namespace
}  // namespace svpc_test
