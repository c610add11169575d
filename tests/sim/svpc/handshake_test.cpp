// The command handshake: the command register busy then free, the ready
// register 0xFF once the command completed, after the configured delays; and
// cards that never free or never complete.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "svpc/card_registers.h"

namespace svpc_test {
namespace {

using namespace svpc;

class HandshakeTest : public CardFixture {};

// Reads `r` once a millisecond until it shows `done`; the reads that did not.
uint32_t ReadsUntil(CardClient& client, SimulatedClock& clock, uint16_t r, uint8_t done) {
    uint32_t reads = 0;
    while (client.Read(r) != done && reads < 100000) {
        ++reads;
        clock.Advance(1);
    }
    return reads;
}

struct DelayCase {
    uint32_t startMs;  // the clock when the command is written
    HandshakeTimings timings;
    uint32_t busyReads;   // command register non-zero
    uint32_t readyReads;  // then ready register 0
};

TEST_F(HandshakeTest, BusyThenFreeThenReadyAfterTheConfiguredDelays) {
    const DelayCase cases[] = {
        {1000, {0, 0, 0, 0}, 0, 0},  // the defaults
        {1000, {0, 1, 0, 1}, 1, 1},
        {1000, {0, 3, 0, 5}, 3, 5},             // polls only
        {1000, {10, 0, 25, 0}, 10, 25},         // milliseconds only
        {1000, {10, 3, 2, 7}, 10, 7},           // the later of the two ends each wait
        {0xFFFFFFF8u, {20, 0, 20, 0}, 20, 20},  // across the wrap of the clock
    };
    uint32_t base = 0x200;
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "busy " << c.timings.busyMs << " ms " << c.timings.busyPolls
                     << " polls, ready " << c.timings.readyMs << " ms " << c.timings.readyPolls
                     << " polls, clock " << c.startMs);
        clock.Set(c.startMs);
        CardSetup setup;
        setup.timings = c.timings;
        Card& card = AddCard(base, setup);
        CardClient client = Client(base);
        base += 0x10;

        client.Write(CommandParam1, 9);
        client.Write(CommandRegister, kSetStationCount);
        if (c.busyReads > 0) {  // inspection is no poll
            EXPECT_EQ(card.Peek(CommandRegister), kSetStationCount);
            EXPECT_EQ(card.Peek(CommandRegister), kSetStationCount);
        }
        EXPECT_EQ(ReadsUntil(client, clock, CommandRegister, 0), c.busyReads);
        if (c.readyReads > 0) {
            EXPECT_EQ(card.Programmed().stationCount, 0) << "effect before completion";
        }
        EXPECT_EQ(ReadsUntil(client, clock, ReadyRegister, 0xFF), c.readyReads);
        EXPECT_EQ(card.Programmed().stationCount, 9);
    }
}

TEST_F(HandshakeTest, AnImmediateCardCostsTwoReadsPerWait) {
    Card& card = AddCard(0x300, CardSetup{});  // no delays
    CardClient client = Client(0x300);
    ASSERT_TRUE(client.Send(kSetBaud, true, {5}));
    EXPECT_EQ(card.Counters().reads, 4u);  // two waits, two reads each
    EXPECT_EQ(card.Programmed().baud, 5);
}

TEST_F(HandshakeTest, ACommandWrittenBeforeThePreviousCompletedIsIgnored) {
    CardSetup setup;
    setup.timings = {0, 5, 0, 5};
    Card& card = AddCard(0x300, setup);
    CardClient client = Client(0x300);
    client.Write(CommandParam1, 2);
    client.Write(CommandRegister, kSetStationCount);
    client.Write(CommandParam1, 4);
    client.Write(CommandRegister, kSetBaud);
    ASSERT_TRUE(client.WaitReady());
    EXPECT_EQ(card.Commands().size(), 1u);
    EXPECT_EQ(card.Counters().ignoredCommands, 1u);
    EXPECT_EQ(card.Programmed().stationCount, 2);
    EXPECT_EQ(card.Programmed().baud, 0);
}

TEST_F(HandshakeTest, ACommandRegisterThatNeverFrees) {
    CardSetup stuck;
    stuck.faults.commandStuck = true;
    Card& card = AddCard(0x300, stuck);
    CardClient client = Client(0x300);

    const uint32_t before = clock.NowMs();
    EXPECT_FALSE(client.Send(kStopNetwork, false));
    EXPECT_GT(clock.NowMs() - before, CardClient::kWaitLimitMs);
    EXPECT_LT(clock.NowMs() - before, CardClient::kWaitLimitMs + 10);
    EXPECT_TRUE(card.Commands().empty()) << "a command written after all";
    EXPECT_EQ(client.Read(CommandRegister), 0xFF);

    // Stuck after two commands: those two run, the third is written and
    // never taken, the fourth is never written.
    CardSetup later;
    later.faults.commandStuckAfter = 2;
    Card& second = AddCard(0x340, later);
    CardClient other = Client(0x340);
    EXPECT_TRUE(other.Send(kStopNetwork, true));
    EXPECT_TRUE(other.Send(kEndSettings, true));
    EXPECT_TRUE(other.Send(kStartNetwork, false));
    EXPECT_FALSE(other.Send(kRefreshState, false));
    EXPECT_EQ(second.Commands().size(), 3u);
    EXPECT_TRUE(second.CommandHung());
    EXPECT_EQ(other.Read(CommandRegister), kStartNetwork);
    EXPECT_EQ(second.State(), kNetworkStopped);
}

TEST_F(HandshakeTest, AReadyRegisterThatNeverReachesFF) {
    CardSetup setup;
    setup.faults.neverReadyAfter = 1;
    Card& card = AddCard(0x300, setup);
    CardClient client = Client(0x300);
    EXPECT_TRUE(client.Send(kStopNetwork, true));

    const uint32_t before = clock.NowMs();
    EXPECT_FALSE(client.Send(kSetBaud, true, {2}));  // taken, never completed
    EXPECT_GT(clock.NowMs() - before, CardClient::kWaitLimitMs);
    EXPECT_EQ(card.Commands().size(), 2u);
    EXPECT_TRUE(card.CommandHung());
    EXPECT_EQ(client.Read(CommandRegister), 0) << "the command was taken";
    EXPECT_EQ(card.Programmed().baud, 0);
    // The next command is not even written: the first wait already fails.
    EXPECT_FALSE(client.Send(kEndSettings, false));
    EXPECT_EQ(card.Commands().size(), 2u);
}

}  // namespace
}  // namespace svpc_test
