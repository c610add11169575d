// Card messages: queued by the scenario, raised by 0x04 once due, taken by
// the driver.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "svpc/card_registers.h"

namespace svpc_test {
namespace {

using namespace svpc;

class MessagesTest : public CardFixture {};

TEST_F(MessagesTest, RaisedByTheStatusReadOnceDueAndTakenByTheDriver) {
    CardSetup setup;
    setup.messages.push_back({1000, 0x21, {0x10, 0x11, 0x12, 0x13}});
    setup.messages.push_back({1000, 0x22, {0x20, 0x21, 0x22, 0x23}});
    Card& card = AddCard(0x300, setup);
    CardClient client = Client(0x300);
    uint8_t parameters[4] = {0xEE, 0xEE, 0xEE, 0xEE};

    // Not due yet: the flag stays 0 and nothing else is read or changed.
    ASSERT_TRUE(client.Send(kRefreshState, false));
    EXPECT_EQ(client.ReadMessage(parameters), 0);
    EXPECT_EQ(parameters[0], 0xEE);

    clock.Advance(1000);
    ASSERT_TRUE(client.Send(kRefreshState, false));
    EXPECT_TRUE(card.MessageWaiting());
    EXPECT_EQ(client.Read(Parameter0Register), 0x10);
    EXPECT_EQ(client.Read(Parameter1Register), 0x11);
    EXPECT_EQ(client.Read(Parameter2Register), 0x12);
    EXPECT_EQ(client.Read(Parameter3Register), 0x13);
    EXPECT_EQ(client.ReadMessage(parameters), 0x21);
    EXPECT_EQ(parameters[0], 0x10);
    EXPECT_EQ(parameters[1], 0x11);
    EXPECT_EQ(parameters[2], 0x12);
    EXPECT_EQ(parameters[3], 0x13);
    EXPECT_EQ(client.Read(MessageFlagRegister), 0);
    EXPECT_EQ(client.Read(StatusRegister), 0);

    // The second one waits for the next status read.
    EXPECT_EQ(client.ReadMessage(parameters), 0);
    ASSERT_TRUE(client.Send(kRefreshState, false));
    EXPECT_EQ(client.ReadMessage(parameters), 0x22);
    EXPECT_EQ(parameters[3], 0x23);

    const CardCounters counters = card.Counters();
    EXPECT_EQ(counters.messagesRaised, 2u);
    EXPECT_EQ(counters.messagesTaken, 2u);
    EXPECT_EQ(counters.strayWrites, 0u);
}

TEST_F(MessagesTest, AWaitingMessageIsNotReplacedByTheNext) {
    Card& card = AddCard(0x300, CardSetup{});
    card.QueueMessage({0, 0x31, {1, 2, 3, 4}});
    card.QueueMessage({0, 0x32, {5, 6, 7, 8}});
    CardClient client = Client(0x300);
    ASSERT_TRUE(client.Send(kRefreshState, false));
    ASSERT_TRUE(client.Send(kRefreshState, false));  // the first is still waiting
    EXPECT_EQ(card.QueuedMessages(), 1u);
    uint8_t parameters[4] = {};
    EXPECT_EQ(client.ReadMessage(parameters), 0x31);
    EXPECT_EQ(parameters[0], 1);
}

}  // namespace
}  // namespace svpc_test
