// Scenario files and the host's card options.
#include "svpc/scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "card_fixture.h"
#include "svpc/card_options.h"

namespace svpc_test {
namespace {

using namespace svpc;

// The common lines above the first card line apply to every card, and a card section changes only
// what it names. So 0x340 keeps module 10 and start-ms 800 from the common lines while replacing
// module 3 and the station count.
TEST(ScenarioTest, CommonLinesAndCardSections) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.Parse(R"(
# every card
stations 0 2-3
baud 5
option 0x21
setting-l 20
module 3 inout digital walk 250
module 10-11 in digital fixed 0x5A
module 128-131 in analog ramp 0 1000 10 100
module 132 out analog
busy-ms 2
ready-polls 3
start-ms 800
message 2000 0x44 1 2 3 4
message 1000 0x43 5 6 7 8

card $340
module 3 none
station-register 5 0x70
station-count 9
fault command-stuck after 12
fault query-timeout 0x43
)",
                               &error))
        << error;

    // 0x300 has no section, so its setup comes from the common lines alone. 'stations 0 2-3' marks
    // positions 0, 2 and 3, and the count answer is those three plus one for the card, 4.
    const CardSetup common = scenario.SetupFor(0x300);
    EXPECT_EQ(common.installed.stations[0], kPresentStation);
    EXPECT_EQ(common.installed.stations[1], 0);
    EXPECT_EQ(common.installed.stations[3], kPresentStation);
    EXPECT_EQ(common.installed.StationCountAnswer(), 4);
    EXPECT_EQ(common.installed.baud, 5);
    EXPECT_EQ(common.installed.networkOption, 0x21);
    EXPECT_EQ(common.installed.settingL, 20);
    // Each module byte holds the input side in its low nibble and the output side in its high one,
    // as the configuration queries split them. So inout digital is 0x11, in analog is 0x02 and out
    // analog is 0x20.
    EXPECT_EQ(common.installed.modules[3], 0x11);
    EXPECT_EQ(common.installed.modules[11], 0x01);
    EXPECT_EQ(common.installed.modules[131], 0x02);
    EXPECT_EQ(common.installed.modules[132], 0x20);
    EXPECT_EQ(common.digitalInputs[3].ValueAt(500, 8), 0x04);
    EXPECT_EQ(common.digitalInputs[11].ValueAt(0, 8), 0x5A);
    // Analog inputs are indexed from module address 128, so index 3 is channel 131, the last of
    // the ramp range 128-131.
    EXPECT_EQ(common.analogInputs[3].ValueAt(250, 16), 20);
    EXPECT_EQ(common.timings.busyMs, 2u);
    EXPECT_EQ(common.timings.readyPolls, 3u);
    EXPECT_EQ(common.startMs, 800u);
    // The messages are written 2000 first, then 1000, but they are stored by time. So [0] is the
    // 1000 ms one with status 0x43, and [1] is the 2000 ms one, whose fourth parameter is 4.
    ASSERT_EQ(common.messages.size(), 2u);
    EXPECT_EQ(common.messages[0].status, 0x43);  // in time order
    EXPECT_EQ(common.messages[1].parameters[3], 4);
    EXPECT_FALSE(common.faults.commandStuckAfter);

    // The section header uses the $ hex form. 'module 3 none' clears the common inout declaration
    // to 0, and 'station-count 9' overrides the computed answer of 4.
    const CardSetup own = scenario.SetupFor(0x340);
    EXPECT_EQ(own.installed.modules[3], 0);
    EXPECT_EQ(own.installed.modules[10], 0x01);
    EXPECT_EQ(own.installed.stations[5], 0x70);
    EXPECT_EQ(own.installed.StationCountAnswer(), 9);
    EXPECT_EQ(own.faults.commandStuckAfter, 12u);
    EXPECT_TRUE(own.faults.queryTimeout);
    EXPECT_EQ(own.faults.queryTimeoutCode, kQueryInputModule);
    EXPECT_EQ(own.startMs, 800u);
}

TEST(ScenarioTest, FaultyLinesAreNamed) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"baud 3\nspeed 4", "line 2: unknown keyword 'speed'"},
        {"baud 256", "line 1: baud '256' is not a number from 0 to 255"},
        {"baud", "line 1: expected: baud N"},
        {"stations 32", "station position '32' is not within 0 to 31"},
        {"stations 4-2", "is not within"},
        {"module 128 in digital", "digital modules are at module addresses 0 to 127"},
        {"module 127-128 in analog", "analog channels are at module addresses 128 to 255"},
        {"module 3 out digital walk 100", "an input behaviour needs an input side"},
        {"module 3 in digital fixed 256", "value '256' is not a number from 0 to 255"},
        {"module 3 in digital blink 5", "expected an input behaviour"},
        {"module 3 sideways digital", "'sideways' is not in, out, inout or none"},
        {"message 10 0 1 2 3 4", "a message status is never 0"},
        {"fault melted", "unknown fault 'melted'"},
        {"fault command-stuck later 3", "expected: fault command-stuck [after N]"},
        {"fault query-timeout 0x44", "is not a query"},
        {"card 0x300\ncard 0x300", "line 2: a second section for this card"},
        {"busy-ms -1", "busy-ms '-1' is not a number"},
        {"option 0x", "is not a number"},
    };
    for (const auto& c : cases) {
        Scenario scenario;
        std::string error;
        EXPECT_FALSE(scenario.Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

// SVPC_EXAMPLE_SCENARIO is a macro naming the example file, and the test only requires that the
// file loads without an error.
TEST(ScenarioTest, TheExampleScenarioIsValid) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.Load(SVPC_EXAMPLE_SCENARIO, &error)) << error;
}

// Hexadecimal is accepted with 0x or $ and decimal plainly, so 1008 is 0x3F0. Every accepted base
// here is a multiple of 0x10 from 0x200 to 0x3F0. The cases refuse 0x304, 0x400, a negative
// number, an empty address, trailing text and any prefix other than 'svpc@'.
TEST(CardOptionsTest, CardDefinitions) {
    const struct {
        const char* text;
        bool ok;
        uint32_t base;
    } cases[] = {
        {"svpc@0x300", true, 0x300}, {"svpc@$340", true, 0x340}, {"svpc@1008", true, 0x3F0},
        {"svpc@0x200", true, 0x200}, {"svpc@0x304", false, 0},   {"svpc@0x400", false, 0},
        {"svpc@", false, 0},         {"svpc@-16", false, 0},     {"card@0x300", false, 0},
        {"0x300", false, 0},         {"svpc@0x300x", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t base = 0;
        std::string error;
        EXPECT_EQ(ParseCardDefinition(c.text, &base, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(base, c.base) << c.text;
        } else {
            // On failure the message must quote the whole definition as it was given.
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
        }
    }
}

// The scenario leaves 0x300 with only the common 'module 3 in digital' (0x01). It gives 0x340 the
// wrong-signature fault as well, under which the signature byte at offset 4 reads 'X'.
TEST(CardOptionsTest, BuildsOneCardPerDefinitionFromTheScenario) {
    const std::string path = testing::TempDir() + "svpc_options_test.scenario";
    // The temporary stream is flushed and closed at the end of this statement, before BuildCardBus
    // reads the file.
    std::ofstream(path) << "module 3 in digital\ncard 0x340\nfault wrong-signature\n";
    SimulatedClock clock;
    std::string error;
    auto bus = BuildCardBus({"svpc@0x300", "svpc@0x340"}, path, &error, &clock);
    ASSERT_TRUE(bus) << error;
    ASSERT_EQ(bus->Cards().size(), 2u);
    EXPECT_EQ(bus->CardAt(0x300)->Installed().modules[3], 0x01);
    EXPECT_FALSE(bus->CardAt(0x300)->Faults().wrongSignature);
    EXPECT_TRUE(bus->CardAt(0x340)->Faults().wrongSignature);
    EXPECT_EQ(bus->ReadByte(CardAddress(0x340, SignatureRegisters + 4)), 'X');

    // A section for a card that no definition names makes the build fail. The error names that
    // card in $ form, although the file wrote 0x340.
    EXPECT_FALSE(BuildCardBus({"svpc@0x300"}, path, &error, &clock));
    EXPECT_NE(error.find("$340 that no --card names"), std::string::npos) << error;
    // The duplicate check is reached with an empty scenario path. An empty definition list and an
    // unreadable scenario file also fail the build.
    EXPECT_FALSE(BuildCardBus({"svpc@0x300", "svpc@0x300"}, "", &error, &clock));
    EXPECT_NE(error.find("two cards"), std::string::npos) << error;
    EXPECT_FALSE(BuildCardBus({}, path, &error, &clock));
    EXPECT_FALSE(BuildCardBus({"svpc@0x300"}, path + ".missing", &error, &clock));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    // The file sits directly in the shared test temp directory, so it is removed by hand.
    std::remove(path.c_str());
}

}  // namespace
}  // namespace svpc_test
