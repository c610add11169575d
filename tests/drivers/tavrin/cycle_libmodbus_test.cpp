// End to end against an independent slave: libmodbus serving its registers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "entry_lists.h"
#include "exchange_cycle.h"
#include "libmodbus_slave.h"
#include "list_helpers.h"
#include "platform/clock.h"
#include "port_layer.h"
#include "test_host.h"

namespace tavrintest {
namespace {

using testsupport::TestHost;

class LibmodbusTest : public ::testing::Test {
protected:
    static constexpr int32_t kPort = 4;

    void SetUp() override {
        char pattern[] = "/tmp/tavrin-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("TERVOLAN_COM_DIR", dir_.c_str(), 1);
        slave_ = std::make_unique<modbussim::LibmodbusSlave>(dir_ + "/com4", 17, 100);
        instance_ = InstanceOnPort(kPort, 60, 19200, 'E');
    }
    void TearDown() override {
        tavrin::ClosePort(kPort);
        ClearLists(instance_);
        slave_.reset();
        rmdir(dir_.c_str());
    }
    void Add(uint8_t function, int32_t var, int32_t address, int32_t count, int32_t type) {
        tavrin::RequestEntry* e = AddRequest(instance_);
        e->numescl = 17;
        e->numfonc = function;
        e->varexe = var;
        e->varescl = address;
        e->nbvar = count;
        e->typevarexe = type;
        e->timeout = 500;
    }
    // Steps as a host would, ReadInputs then WriteOutputs, for up to limitMs
    // or until `done` says so.
    template <class Done>
    void RunUntil(Done done, uint32_t limitMs = 3000) {
        const uint32_t start = platform::TickCount();
        while (!done() && platform::TickCount() - start < limitMs) {
            tavrin::ExchangeStep(instance_, host_.context(), 3);
            tavrin::ExchangeStep(instance_, host_.context(), 4);
            usleep(200);
        }
    }

    std::string dir_;
    std::unique_ptr<modbussim::LibmodbusSlave> slave_;
    TestHost host_{{.inputs = 48, .outputs = 48, .words = 64}};
    tavrin::TavrinInstance instance_{};
};

TEST_F(LibmodbusTest, ReadsAndWritesRegisters) {
    for (int i = 0; i < 100; ++i) {
        slave_->SetHolding(i, static_cast<uint16_t>(0x4000 + i));
        slave_->SetInput(i, static_cast<uint16_t>(0x8000 + i));
    }
    slave_->SetInput(40, 0xA55A);
    slave_->SetInput(41, 0x0F0F);
    Add(3, 0, 10, 5, 4);    // holding 10..14 -> words 0..4
    Add(4, 5, 20, 3, 4);    // input registers 20..22 -> words 5..7
    Add(4, 8, 40, 32, 0);   // input registers 40, 41 -> input bits 8..39
    Add(16, 20, 50, 4, 4);  // words 20..23 -> holding 50..53
    Add(16, 4, 60, 20, 1);  // output bits 4..35 -> holding 60, 61
    for (int i = 0; i < 4; ++i) host_.Word(20 + i) = static_cast<uint16_t>(0xBEE0 + i);
    for (uint32_t n : {4u, 12u, 19u, 20u, 35u}) host_.SetOutput(n, true);
    ASSERT_EQ(tavrin::StartExchange(reinterpret_cast<framework::DriverInstance*>(&instance_)),
              kPort);
    // Until a WriteOutputs step reaches the write pass, writes carry zeros.
    RunUntil([&] { return slave_->Holding(50) == 0xBEE0 && slave_->Holding(61) == 0x8001; });

    for (int i = 0; i < 5; ++i) EXPECT_EQ(host_.Word(i), 0x4000 + 10 + i) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(host_.Word(5 + i), 0x8000 + 20 + i) << i;
    uint32_t bits = 0;
    for (uint32_t n = 0; n < 32; ++n) bits |= static_cast<uint32_t>(host_.Input(8 + n)) << n;
    // Register 40's low byte first, then its high byte, then register 41.
    EXPECT_EQ(bits, 0x0F0FA55Au);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slave_->Holding(50 + i), 0xBEE0 + i) << i;
    EXPECT_EQ(slave_->Holding(60), 0x8101);  // outputs 4 and 12 (bit 0, bit 8), 19 (bit 15)
    EXPECT_EQ(slave_->Holding(61), 0x8001);  // outputs 20 and 35
    EXPECT_EQ(host_.Word(60), 0);            // no failure reported
    EXPECT_TRUE(host_.Clean());
}

TEST_F(LibmodbusTest, ExceptionFromARealSlaveIsReported) {
    slave_->SetHolding(0, 0x7777);
    Add(3, 0, 98, 5, 4);  // past the slave's 100 registers: exception 02
    Add(3, 10, 0, 1, 4);
    ASSERT_EQ(tavrin::StartExchange(reinterpret_cast<framework::DriverInstance*>(&instance_)),
              kPort);
    RunUntil([&] { return host_.Word(60) != 0 && host_.Word(10) != 0; });
    EXPECT_EQ(host_.Word(60), 0xFFFD);
    EXPECT_EQ(host_.Word(61), 0);
    EXPECT_EQ(host_.Word(0), 0);
    EXPECT_EQ(host_.Word(10), 0x7777);
}

}  // namespace
}  // namespace tavrintest
