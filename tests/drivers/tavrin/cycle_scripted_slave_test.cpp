// The cycle against our scriptable slave misbehaving in each of its ways.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "entry_lists.h"
#include "exchange_cycle.h"
#include "list_helpers.h"
#include "platform/clock.h"
#include "port_layer.h"
#include "scripted_slave.h"
#include "test_host.h"

namespace tavrintest {
namespace {

using testsupport::TestHost;

using modbussim::Behaviour;

// One way for the slave to behave, and what a single read of registers 7 and 8 must leave in the
// host.
struct SlaveCase {
    const char* name;
    modbussim::SlaveConfig config;
    bool stored;     // the two registers reach words 0 and 1
    uint16_t error;  // word N afterwards (0x5555: none written)
    // The request's time-out: far beyond the exchange's line time unless the
    // case is about the time-out, so that a busy machine cannot turn a good
    // reply into a time-out.
    uint16_t timeoutMs = 1000;
};

// Each helper changes one field of the slave's default config.
modbussim::SlaveConfig Config(Behaviour behaviour) {
    modbussim::SlaveConfig config;
    config.behaviour = behaviour;
    return config;
}

modbussim::SlaveConfig Slow(uint32_t delayMs) {
    modbussim::SlaveConfig config;
    config.delayMs = delayMs;
    return config;
}

modbussim::SlaveConfig Split(std::vector<size_t> parts, uint32_t gapMs) {
    modbussim::SlaveConfig config;
    // An empty part list selects byte by byte, with gapMs between bytes, instead of a split into
    // the listed part sizes.
    config.behaviour = parts.empty() ? Behaviour::ByteByByte : Behaviour::Split;
    config.partSizes = std::move(parts);
    config.partGapMs = gapMs;
    return config;
}

modbussim::SlaveConfig Paced(uint32_t baud) {
    modbussim::SlaveConfig config;
    config.baud = baud;
    return config;
}

TEST(ScriptedSlaveCycle, EachMisbehaviour) {
    char pattern[] = "/tmp/tavrin-sim-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    setenv("TERVOLAN_COM_DIR", dir.c_str(), 1);
    // Split replies with 15 ms gaps must still be stored, so the cycle gathers a reply over
    // several reads. Only the time-out cases use 150 ms; the silent and too-slow slaves reach it
    // and write 0xFFFF, and a reply from another slave also gives 0xFFFF. A bad CRC writes no
    // error word.
    const SlaveCase cases[] = {
        {"normal", Config(Behaviour::Normal), true, 0x5555},
        {"exception", Config(Behaviour::Exception), false, 0xFFFD},
        {"another slave answers", Config(Behaviour::OtherSlave), false, 0xFFFF},
        {"reply in parts 4 + 5", Split({4, 5}, 15), true, 0x5555},
        {"reply in parts 1 + 8", Split({1, 8}, 15), true, 0x5555},
        {"reply byte by byte", Split({}, 3), true, 0x5555},
        {"garbage", Config(Behaviour::Garbage), false, 0xFFFC},
        {"wrong CRC", Config(Behaviour::BadCrc), false, 0x5555},
        {"silence", Config(Behaviour::Silent), false, 0xFFFF, 150},
        {"two bytes too many", Config(Behaviour::ExtraBytes), false, 0xFFFC},
        {"slow but in time", Slow(60), true, 0x5555, 500},
        {"too slow", Slow(700), false, 0xFFFF, 150},
        {"paced at 9600 baud", Paced(9600), true, 0x5555},
    };
    for (const SlaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        modbussim::SlaveConfig config = c.config;
        // ExtraBytes appends exactly two bytes; every other case uses a garbage length of 10.
        config.garbageLength = config.behaviour == Behaviour::ExtraBytes ? 2 : 10;
        modbussim::ScriptedSlave slave(dir + "/com5", config);
        slave.SetHolding(7, 0x1357);
        slave.SetHolding(8, 0x2468);
        TestHost host({.inputs = 0, .outputs = 0, .words = 16});
        // A fresh host per case with word 10 preset to 0x5555 shows whether the case wrote an
        // error word at all.
        host.Word(10) = 0x5555;
        tavrin::TavrinInstance instance = InstanceOnPort(5, 10);
        tavrin::RequestEntry* read = AddRequest(instance);
        read->numescl = 1;
        read->numfonc = 3;
        read->varescl = 7;
        read->nbvar = 2;
        read->typevarexe = 4;
        read->timeout = c.timeoutMs;
        read->periode = 10000;  // one transaction only
        ASSERT_EQ(tavrin::StartExchange(reinterpret_cast<framework::DriverInstance*>(&instance)),
                  5);
        const uint32_t start = platform::TickCount();
        // Until the one transaction is over (sent, and no reply awaited).
        while (platform::TickCount() - start < 5000 &&
               !(read->lastSent != 0 && instance.expectedLength == 0)) {
            tavrin::ExchangeStep(instance, host.context(), 3);
            usleep(500);
        }
        // Exactly one request reaches the slave in each case, since the long period keeps a failed
        // read from being sent again.
        EXPECT_EQ(slave.Counters().requests, 1u);
        EXPECT_EQ(host.Word(0) == 0x1357 && host.Word(1) == 0x2468, c.stored);
        if (!c.stored) {
            // A failed read stores nothing, so word 0 stays zero.
            EXPECT_EQ(host.Word(0), 0);
        }
        EXPECT_EQ(host.Word(10), c.error);
        EXPECT_TRUE(host.Clean());
        // The port and the lists are released before the next case opens a new slave on the same
        // com5 path.
        tavrin::ClosePort(5);
        ClearLists(instance);
    }
    rmdir(dir.c_str());
}

}  // namespace
}  // namespace tavrintest
