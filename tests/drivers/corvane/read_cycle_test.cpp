// The read cycle: data into words and inputs at the host tables' edges,
// status words, the calls each read code makes.
#include <cstring>
#include <iterator>

#include "corvane_rig.h"
#include "function_tables.h"

namespace corvanetest {
namespace {

class ReadCycle : public CorvaneRig {};

TEST_F(ReadCycle, WordsAndStatusOnSuccessStatusAloneOnFailure) {
    PokeWords("word", 100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Ready(1, {{.function = 10, .count = 10, .data = M(100), .status = M(200), .address = 100}});
    host_.Word(200) = 0x5555;
    host_.Word(110) = 0x5555;
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(Words(100, 10), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(host_.Word(110), 0x5555);
    EXPECT_EQ(host_.Word(200), 0);
    const ApplicomSimCall call = LastCall();
    EXPECT_STREQ(call.function, "readword");
    EXPECT_EQ(call.channel, 0);
    EXPECT_EQ(call.equipment, 1);
    EXPECT_EQ(call.count, 10);
    EXPECT_EQ(call.address, 100u);

    // A failing call leaves the data as they were and reports its status.
    Configure("fail readword 0 1 33\n");
    for (uint32_t n = 100; n < 110; ++n) host_.Word(n) = 0xBEEF;
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(Words(100, 10), std::vector<uint16_t>(10, 0xBEEF));
    EXPECT_EQ(host_.Word(200), 33);
}

TEST_F(ReadCycle, BitsIntoInputsStopAtTheTableEdge) {
    // 25 inputs: inputs 10 to 24 take bits 0 to 14, bits 15 to 19 are dropped.
    const std::vector<uint8_t> bits{1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    PokeBits("bit", 0, bits);
    Ready(1, {{.function = 1, .count = 20, .data = I(10)}});
    for (uint32_t n = 0; n < 10; ++n) host_.SetInput(n, n % 2 == 0);
    host_.Bits().Clear();
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    for (uint32_t n = 0; n < 25; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(host_.Input(n), n < 10 ? n % 2 == 0 : bits[n - 10] != 0);
    }
    // One setBit per input, in increasing order; nothing else.
    std::vector<uint32_t> expected;
    for (uint32_t n = 10; n < 25; ++n) expected.push_back(host_.InputBase() + n);
    EXPECT_EQ(host_.Bits().setBit, expected);
    EXPECT_EQ(host_.Bits().Total(), expected.size());
}

TEST_F(ReadCycle, NeighbouringRequestsKeepEachOthersInputs) {
    PokeBits("bit", 0, {1, 1, 0, 0, 1, 0, 1, 0});
    PokeBits("bit", 8, {0, 1, 1, 1, 0, 1, 0, 1});
    // The second eight inputs are read first.
    Ready(1, {{.function = 1, .count = 8, .data = I(8), .address = 8},
              {.function = 1, .count = 8, .data = I(0), .address = 0}});
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(host_.Host().Variables().InputString().substr(0, 16), "1100101001110101");
}

TEST_F(ReadCycle, EachUnitLiesInTheBufferAsTheLibraryGivesIt) {
    const float one = 1.0f;
    uint32_t oneBits = 0;
    std::memcpy(&oneBits, &one, sizeof one);
    const uint32_t dword = 0x12345678;
    PokeBits("byte", 0, {0x11, 0x22, 0x33});
    PokeWords("word", 0, {0x1234, 0x5678, 1234});
    PokeWords("iword", 0, {0x4321});
    ASSERT_EQ(applicom_sim_poke(0, 1, "dword", 0, 1, &dword), 0);
    ASSERT_EQ(applicom_sim_poke(0, 1, "fword", 0, 1, &one), 0);
    PokeBits("bit", 0, {1, 0, 0, 0, 0, 0, 0, 1, 0, 1});
    // Each request into its own words, its status into word 100 onwards.
    struct Case {
        int16_t function;
        uint16_t count;
        uint32_t address;
        std::vector<uint16_t> words;
    };
    const Case cases[] = {
        {7, 3, 0, {0x2211, 0x0033}},   // bytes, two a word, low half first
        {10, 2, 0, {0x1234, 0x5678}},  // words
        {11, 1, 0, {0x4321}},          // input words
        {13, 1, 2, {0x1234}},          // 1234 in BCD
        {14, 1, 0, {0x5678, 0x1234}},  // a double word, low half first
        {15, 1, 0, {static_cast<uint16_t>(oneBits), static_cast<uint16_t>(oneBits >> 16)}},
        {4, 2, 0, {0x0281}},   // packed bytes: bits 0 to 15 of the bit area
        {1, 10, 0, {0x0281}},  // ten bits; the rest of the word 0
    };
    std::vector<RequestDefinition> reads;
    for (size_t i = 0; i < std::size(cases); ++i) {
        reads.push_back({.function = cases[i].function,
                         .count = cases[i].count,
                         .data = M(static_cast<uint16_t>(10 * i)),
                         .status = M(static_cast<uint16_t>(100 + i)),
                         .address = cases[i].address});
        host_.Word(static_cast<uint32_t>(100 + i)) = 0xFFFF;
    }
    Ready(1, reads);
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].function);
        EXPECT_EQ(host_.Word(static_cast<uint32_t>(100 + i)), 0);
        EXPECT_EQ(
            Words(static_cast<uint32_t>(10 * i), static_cast<uint32_t>(cases[i].words.size())),
            cases[i].words);
    }
}

// Every code of both tables calls the library function of its name, with
// the request's own channel, equipment, count and address.
TEST_F(ReadCycle, EveryCodeCallsItsFunction) {
    std::vector<RequestDefinition> reads;
    std::vector<RequestDefinition> writes;
    for (int16_t code = 1; code <= 16; ++code) {
        reads.push_back({.function = code,
                         .count = 2,
                         .data = M(0),
                         .address = 40,
                         .channel = 3,
                         .equipment = 9});
    }
    for (int16_t code = 1; code <= 12; ++code) {
        writes.push_back({.function = code,
                          .count = 2,
                          .data = M(500),
                          .address = 40,
                          .channel = 3,
                          .equipment = 9});
    }
    Ready(1, reads, writes);
    Cycle(1);
    std::vector<std::string> expected{"initbus"};
    for (int16_t code = 1; code <= 16; ++code) {
        expected.push_back(corvane::FindFunction(corvane::FunctionTable::Read, code)->name);
    }
    for (int16_t code = 1; code <= 12; ++code) {
        expected.push_back(corvane::FindFunction(corvane::FunctionTable::Write, code)->name);
    }
    EXPECT_EQ(LoggedFunctions(), expected);
    ApplicomSimCall call{};
    for (uint32_t i = 1; applicom_sim_log_entry(i, &call) == 1; ++i) {
        SCOPED_TRACE(call.function);
        EXPECT_EQ(call.channel, 3);
        const bool watchdog = std::strcmp(call.function, "watchdog") == 0;
        const bool ident = std::strcmp(call.function, "readident") == 0;
        EXPECT_EQ(call.equipment, watchdog ? 0 : 9);
        EXPECT_EQ(call.count, watchdog || ident ? 0 : 2);
        EXPECT_EQ(call.address, watchdog || ident ? 0u : 40u);
        EXPECT_EQ(call.status, 0);
    }
}

TEST_F(ReadCycle, IdentificationIntoWords) {
    Ready(1, {{.function = 16, .count = 16, .data = M(10), .channel = 2, .equipment = 7}});
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    // "SIMULATED EQUIPMENT", two characters a word, then channel and equipment.
    EXPECT_EQ(host_.Word(10), 'S' | ('I' << 8));
    EXPECT_EQ(host_.Word(11), 'M' | ('U' << 8));
    EXPECT_EQ(host_.Word(22), 2);
    EXPECT_EQ(host_.Word(23), 7);
}

TEST_F(ReadCycle, WithoutDataCalledWithStatus_EmptyAndInvalidNeverCalled) {
    corvane::CorvaneInstance& record =
        Ready(1,
              {{.function = 10, .count = 4, .status = M(6)},
               {.function = 0, .count = 4, .data = M(0), .status = M(7)},
               {.function = -1, .count = 4, .data = M(0), .status = M(8)},
               {.function = 17, .count = 4, .data = M(0), .status = M(9)}},
              {{.function = 0, .count = 4, .data = M(0), .status = M(10)},
               {.function = -1, .count = 4, .data = M(0), .status = M(11)}});
    (void)record;
    for (uint32_t n = 6; n <= 11; ++n) host_.Word(n) = 0x5555;
    Cycle(1);
    EXPECT_EQ(LoggedFunctions(), (std::vector<std::string>{"initbus", "readword"}));
    EXPECT_EQ(Words(6, 6), (std::vector<uint16_t>{0, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555}));
}

TEST_F(ReadCycle, DataAndStatusBeyondTheWordTableAreNotWritten) {
    PokeWords("word", 0, {7, 8});
    Ready(1, {{.function = 10, .count = 2, .data = M(998), .status = M(1000)},
              {.function = 10, .count = 2, .data = M(1000), .status = M(997)}});
    host_.Word(997) = 0x5555;
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(Calls("readword"), 2u);
    EXPECT_EQ(Words(997, 3), (std::vector<uint16_t>{0, 7, 8}));
    // Nothing past word 999: the guard words behind the table are intact
    // (checked at the end of every test).
}

}  // namespace
}  // namespace corvanetest
