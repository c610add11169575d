// A bus of simulated cards on one simulated clock, which moves on by 1 ms at
// every tick read of the test's client (as the driver's busy polls would
// read it), and the setups the tests start from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "card_client.h"
#include "svpc/card_setup.h"
#include "svpc/io_space_bus.h"
#include "svpc/tick_source.h"

namespace svpc_test {

class CardFixture : public ::testing::Test {
protected:
    CardFixture() { clock.SetAdvancePerRead(1); }

    svpc::Card& AddCard(uint32_t base, const svpc::CardSetup& setup) {
        std::string error;
        svpc::Card* card = bus.AddCard(base, setup, &error);
        EXPECT_NE(card, nullptr) << error;
        return *card;
    }
    CardClient Client(uint32_t base) { return CardClient(bus, base, clock); }

    // A digital input and output module at 3, inputs at 10, analog inputs at
    // 128..131 and outputs at 132..135; stations 0 and 1.
    static svpc::CardSetup SmallNetwork() {
        svpc::CardSetup setup;
        setup.installed.stations[0] = svpc::kPresentStation;
        setup.installed.stations[1] = svpc::kPresentStation;
        setup.installed.modules[3] = 0x11;
        setup.installed.modules[10] = 0x01;
        for (int m = 128; m < 132; ++m) setup.installed.modules[m] = 0x02;
        for (int m = 132; m < 136; ++m) setup.installed.modules[m] = 0x20;
        return setup;
    }
    static std::vector<uint8_t> Modules(const svpc::CardSetup& setup) {
        return {setup.installed.modules.begin(), setup.installed.modules.end()};
    }

    svpc::SimulatedClock clock{1000};
    svpc::IoSpaceBus bus{clock};
};

}  // namespace svpc_test
