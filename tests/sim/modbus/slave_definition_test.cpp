// The text form of a slave on modbus-sim's command line.
#include "slave_definition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using modbussim::Behaviour;

// The defaults carry a 7 ms delay and BadCrc, so a bare slave number such as "1" comes back with
// BadCrc and delay 7; only fields named in the text replace them.
TEST(SlaveDefinition, FieldsAndDefaults) {
    modbussim::SlaveConfig defaults;
    defaults.delayMs = 7;
    defaults.behaviour = Behaviour::BadCrc;
    struct Case {
        const char* text;
        Behaviour behaviour;
        uint8_t slave;
        uint8_t code;
        uint32_t delayMs;
    };
    // Each row holds the text, then the expected behaviour, slave, exception code and delay; the
    // code is 2 in every row whose text names none.
    const Case cases[] = {
        {"1", Behaviour::BadCrc, 1, 2, 7},
        {"2:silent", Behaviour::Silent, 2, 2, 7},
        {"3:exception:code=4", Behaviour::Exception, 3, 4, 7},
        {"247:normal:delay=40", Behaviour::Normal, 247, 2, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        modbussim::SlaveConfig config;
        std::string error;
        // ASSERT returns from the whole test, so one refused row stops the rows after it, and the
        // parser's error is printed.
        ASSERT_TRUE(modbussim::ParseSlaveDefinition(c.text, defaults, &config, &error)) << error;
        EXPECT_EQ(config.slave, c.slave);
        EXPECT_EQ(config.behaviour, c.behaviour);
        EXPECT_EQ(config.exceptionCode, c.code);
        EXPECT_EQ(config.delayMs, c.delayMs);
    }
    modbussim::SlaveConfig split;
    std::string error;
    ASSERT_TRUE(
        modbussim::ParseSlaveDefinition("5:split:parts=1+7:gap=30", defaults, &split, &error));
    EXPECT_EQ(split.partSizes, (std::vector<size_t>{1, 7}));
    EXPECT_EQ(split.partGapMs, 30u);
}

TEST(SlaveDefinition, Refusals) {
    // Refused here: empty text, slaves 0 and 248 on either side of the accepted 1..247, a
    // non-number, an unknown behaviour, a code too large for a byte, a zero part size, an unknown
    // key and a key with no value.
    for (const char* text : {"", "0", "248", "x", "1:sleepy", "1:code=256", "1:parts=1+0",
                             "1:colour=red", "1:delay="}) {
        SCOPED_TRACE(text);
        modbussim::SlaveConfig config;
        std::string error;
        EXPECT_FALSE(modbussim::ParseSlaveDefinition(text, {}, &config, &error));
        // Every refusal must also leave an error text behind.
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
