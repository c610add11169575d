// The pieces of the live view: chosen numbers, bits under their ruler and
// words by number, each within the terminal's width.
#include "refhost/live_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refhost/number_ranges.h"

namespace {

using Lines = std::vector<std::string>;

// Each case gives the input text and the form Text() should print: ranges are sorted and merged,
// blanks around items are ignored, and all is accepted in either case; reversed ranges, empty
// items, letters and numbers beyond 32 bits are refused.
TEST(NumberRangesTest, ParsedJoinedAndCut) {
    struct Case {
        const char* text;
        const char* ranges;  // nullptr: refused
    };
    const Case cases[] = {
        {"18-19,100-109", "18-19,100-109"},
        {"5", "5"},
        {"3-4, 0-2 ,9", "0-4,9"},
        {"none", "none"},
        {"ALL", "0-4294967295"},
        {"7-5", nullptr},
        {"1,,2", nullptr},
        {"x", nullptr},
        {"4294967296", nullptr},
    };
    for (const Case& c : cases) {
        refhost::NumberRanges ranges;
        std::string error;
        EXPECT_EQ(refhost::NumberRanges::Parse(c.text, &ranges, &error), c.ranges != nullptr)
            << c.text;
        if (c.ranges != nullptr) {
            EXPECT_EQ(ranges.Text(), c.ranges) << c.text;
        }
    }
    // Parse is given a null error pointer here.
    refhost::NumberRanges all;
    refhost::NumberRanges::Parse("all", &all, nullptr);
    // Below(24) cuts the full range to 0..23, and Below(0) leaves nothing.
    EXPECT_EQ(all.Below(24).Text(), "0-23");
    EXPECT_TRUE(all.Below(0).Empty());
}

TEST(NumberRangesTest, BitSelectionsKeepTheirLetter) {
    refhost::BitSelection bits;
    std::string error;
    // A number keeps the letter that precedes it until another letter appears, so 16-23 stays with
    // the inputs and o3 goes to the outputs.
    ASSERT_TRUE(refhost::BitSelection::Parse("I0-7,16-23,o3", &bits, &error));
    EXPECT_EQ(bits.inputs.Text(), "0-7,16-23");
    EXPECT_EQ(bits.outputs.Text(), "3");
    // A selection that does not start with a letter is refused.
    EXPECT_FALSE(refhost::BitSelection::Parse("0-7", &bits, &error));
    ASSERT_TRUE(refhost::BitSelection::Parse("none", &bits, &error));
    EXPECT_TRUE(bits.inputs.Empty() && bits.outputs.Empty());
}

TEST(LiveLayoutTest, BitsUnderARulerOfTheirNumbers) {
    std::vector<uint8_t> bits(40, 0);
    bits[0] = bits[9] = bits[17] = bits[35] = 1;
    refhost::NumberRanges chosen;
    chosen.Add(0, 24);
    chosen.Add(35, 10);  // beyond the 40 bits: cut to 35..39
    // Each pair of lines is a ruler of bit numbers over the bits, in groups of eight set 9 columns
    // in past the label; a new pair starts where the chosen numbers jump from 23 to 35, and width
    // 0 lets all three groups share one line.
    EXPECT_EQ(refhost::BitLines("inputs", bits, chosen, 0),
              (Lines{"inputs   0        8        16", "         10000000 01000000 01000000",
                     "         35", "         10000"}));
    // 30 columns: two groups of eight to a line.
    EXPECT_EQ(refhost::BitLines("in", bits, chosen, 30),
              (Lines{"in       0        8", "         10000000 01000000", "         16",
                     "         01000000", "         35", "         10000"}));
}

TEST(LiveLayoutTest, WordsAsManyToALineAsFit) {
    const uint16_t words[4] = {0, 1, 0xFFFF, 42};
    refhost::NumberRanges chosen;
    chosen.Add(1, 10);  // cut to the four words
    // Each word shows its number, its decimal value and four hex digits, and at 40 columns two
    // words fit on a line; at 10 columns each entry is cut to fit, with > marking the cut.
    EXPECT_EQ(refhost::WordLines(words, 4, chosen, 40),
              (Lines{"     1:     1 0001       2: 65535 FFFF", "     3:    42 002A"}));
    EXPECT_EQ(refhost::WordLines(words, 4, chosen, 10),
              (Lines{"     1:  >", "     2: 6>", "     3:  >"}));
}

TEST(LiveLayoutTest, LongLinesWrapAtBlanks) {
    // The first line breaks at a blank within 20 columns and keeps its trailing blank, and each
    // continuation line starts with 4 blanks; FitWidth keeps width minus one characters and ends
    // them with >.
    EXPECT_EQ(refhost::WrapWidth("#1 word 19 = 2  failed: request 2, read", 20, 4),
              (Lines{"#1 word 19 = 2 ", "    failed: request", "    2, read"}));
    EXPECT_EQ(refhost::WrapWidth("short", 20, 4), (Lines{"short"}));
    EXPECT_EQ(refhost::FitWidth("abcdef", 4), "abc>");
}

}  // namespace
