// tavrin on a multi-drop line: one instance asks three slaves on one line, a
// healthy one, a silent one and one that answers every request with an
// exception. Each request reaches its own slave, each failure writes its own
// code and position, and the healthy slave's data keeps moving through the
// failures of the others.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "entry_lists.h"
#include "exchange_cycle.h"
#include "list_helpers.h"
#include "platform/clock.h"
#include "port_layer.h"
#include "scripted_slave.h"
#include "temp_dir.h"
#include "test_host.h"

namespace tavrintest {
namespace {

using modbussim::Behaviour;

constexpr int kPort = 7;
constexpr uint16_t kErrorWord = 10;

modbussim::SlaveConfig Slave(uint8_t number, Behaviour behaviour) {
    modbussim::SlaveConfig config;
    config.slave = number;
    config.behaviour = behaviour;
    config.exceptionCode = 2;
    return config;
}

tavrin::RequestEntry* AddRead(tavrin::TavrinInstance& record, uint8_t slave, int32_t word,
                              int32_t timeoutMs) {
    tavrin::RequestEntry* read = AddRequest(record);
    read->numescl = slave;
    read->numfonc = 3;
    read->varescl = 0;
    read->varexe = word;
    read->nbvar = 2;
    read->typevarexe = 4;
    read->timeout = timeoutMs;
    read->periode = 0;
    return read;
}

class MultiDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TERVOLAN_COM_DIR", dir_.Path().c_str(), 1);
        // Time-outs generous for the slaves that answer (a loaded machine may
        // delay a simulated reply), short for the silent one.
        AddRead(instance_, 1, 0, 400);  // position 0: healthy
        AddRead(instance_, 2, 2, 60);   // position 1: silent
        AddRead(instance_, 3, 4, 400);  // position 2: exceptions
        ASSERT_EQ(tavrin::StartExchange(reinterpret_cast<framework::DriverInstance*>(&instance_)),
                  kPort);
    }
    void TearDown() override {
        tavrin::ClosePort(kPort);
        ClearLists(instance_);
    }
    // Steps until the transaction under way (or the next one) is over.
    void StepOneTransaction() {
        const uint32_t start = platform::TickCount();
        bool sent = false;
        while (platform::TickCount() - start < 2000) {
            tavrin::ExchangeStep(instance_, host_.context(), 3);
            if (instance_.expectedLength != 0) sent = true;
            if (sent && instance_.expectedLength == 0) return;
            usleep(300);
        }
        ADD_FAILURE() << "no transaction ended within 2 s";
    }

    testsupport::TempDir dir_{"tavrin_multidrop"};
    modbussim::ScriptedSlave line_{
        dir_.File("com7"),
        {Slave(1, Behaviour::Normal), Slave(2, Behaviour::Silent), Slave(3, Behaviour::Exception)}};
    testsupport::TestHost host_{{.inputs = 0, .outputs = 0, .words = 16}};
    tavrin::TavrinInstance instance_ = InstanceOnPort(kPort, kErrorWord, 19200);
};

TEST_F(MultiDropTest, EachSlaveItsOwnRequestsAndErrorWords) {
    host_.Word(kErrorWord) = 0x5555;
    host_.Word(kErrorWord + 1) = 0x5555;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const uint16_t value = static_cast<uint16_t>(0x100 * (round + 1));
        line_.SetHolding(1, 0, value);
        line_.SetHolding(1, 1, static_cast<uint16_t>(value + 1));

        StepOneTransaction();  // slave 1 answers
        EXPECT_EQ(host_.Word(0), value);
        EXPECT_EQ(host_.Word(1), value + 1);
        // A success leaves the error words as the last failure wrote them.
        EXPECT_EQ(host_.Word(kErrorWord), round == 0 ? 0x5555 : 0xFFFD);

        StepOneTransaction();  // slave 2 stays silent: time-out at position 1
        EXPECT_EQ(host_.Word(kErrorWord), 0xFFFF);
        EXPECT_EQ(host_.Word(kErrorWord + 1), 1);
        EXPECT_EQ(host_.Word(2), 0);

        StepOneTransaction();  // slave 3's exception at position 2
        EXPECT_EQ(host_.Word(kErrorWord), 0xFFFD);
        EXPECT_EQ(host_.Word(kErrorWord + 1), 2);
        EXPECT_EQ(host_.Word(4), 0);
    }
    for (const int slave : {1, 2, 3}) {
        SCOPED_TRACE("slave " + std::to_string(slave));
        EXPECT_EQ(line_.Counters(slave).requests, 3u);
        const std::vector<uint8_t> request = line_.LastRequest(slave);
        ASSERT_EQ(request.size(), 8u);
        EXPECT_EQ(request[0], slave);
        EXPECT_EQ(request[1], 3);
    }
    EXPECT_EQ(line_.Counters(1).replies, 3u);
    EXPECT_EQ(line_.Counters(2).replies, 0u);
    EXPECT_EQ(line_.Counters(3).replies, 3u);
    EXPECT_EQ(line_.Counters().badFrames, 0u);
    EXPECT_TRUE(host_.Clean());
}

}  // namespace
}  // namespace tavrintest
