// Whatever a request's count, and whatever count the library hands back, no
// call reads or writes outside the 1024-word exchange buffer, and no host
// variable outside the host's tables is touched. (Under the sanitizers a
// buffer overrun would also fail the test there and then.)
#include "corvane_rig.h"
#include "exchange_cycle.h"

namespace corvanetest {
namespace {

class RequestLimits : public CorvaneRig {};

TEST_F(RequestLimits, RequestsNeedingMoreThanTheBufferAreNotCalled) {
    struct Case {
        int16_t function;
        bool write;
        uint16_t count;
        bool called;
    };
    const Case cases[] = {
        {10, false, 1024, true},  {10, false, 1025, false},  // words
        {7, true, 1024, true},    {7, true, 1025, false},
        {1, false, 16384, true},  {1, false, 16385, false},  // bits: 1024 and 1025 words
        {1, true, 16384, true},   {1, true, 16385, false},
        {7, false, 2048, true},   {7, false, 2049, false},   // bytes
        {14, false, 512, true},   {14, false, 513, false},   // double words
        {11, true, 65535, false}, {16, false, 1025, false},  // write qword 65535, readident
        {12, true, 1025, false},                             // watchdog
    };
    std::vector<RequestDefinition> reads;
    std::vector<RequestDefinition> writes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        RequestDefinition definition{.function = c.function,
                                     .count = c.count,
                                     .data = c.function == 1 ? (c.write ? O(0) : I(0)) : M(999),
                                     .status = M(static_cast<uint16_t>(500 + i))};
        (c.write ? writes : reads).push_back(definition);
        host_.Word(static_cast<uint32_t>(500 + i)) = 0x5555;
    }
    Ready(1, reads, writes);
    Cycle(1);
    const uint32_t calls = applicom_sim_log_size();
    uint32_t expectedCalls = 1;  // initbus
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        expectedCalls += cases[i].called ? 1 : 0;
        EXPECT_EQ(host_.Word(static_cast<uint32_t>(500 + i)),
                  cases[i].called ? 0 : corvane::kStatusRequestTooLarge);
    }
    EXPECT_EQ(calls, expectedCalls);
}

// The library may hand back another count; the request keeps it (every
// argument is the request's own), and a count beyond the buffer has only
// what fits copied, with a status of its own.
TEST_F(RequestLimits, ACountHandedBackBeyondTheBufferIsCut) {
    Configure("count readword 0 1 1100\ncount readpackbit 0 1 20000\n");
    std::vector<uint16_t> words(1024);
    for (uint32_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(i + 1);
    PokeWords("word", 0, words);
    PokeBits("bit", 0, std::vector<uint8_t>(25, 1));
    corvane::CorvaneInstance& record =
        Ready(1, {{.function = 10, .count = 10, .data = M(0), .status = M(999)},
                  {.function = 1, .count = 10, .data = I(0), .status = M(998)}});
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    // The stand-in wrote the ten words asked for; the driver copied what the
    // returned count claims, up to the host table's end.
    EXPECT_EQ(Words(0, 10), std::vector<uint16_t>(words.begin(), words.begin() + 10));
    EXPECT_EQ(host_.Word(999), corvane::kStatusCountCut);
    EXPECT_EQ(host_.Word(998), corvane::kStatusCountCut);
    for (uint32_t n = 0; n < 10; ++n) EXPECT_TRUE(host_.Input(n)) << n;
    EXPECT_EQ(+record.readRequests[0].count, 1100);
    EXPECT_EQ(+record.readRequests[1].count, 20000);

    // From now on the request needs more than the buffer: refused, not called.
    applicom_sim_clear_log();
    EXPECT_EQ(Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(applicom_sim_log_size(), 0u);
    EXPECT_EQ(host_.Word(999), corvane::kStatusRequestTooLarge);
    EXPECT_EQ(host_.Word(998), corvane::kStatusRequestTooLarge);

    // It stays in the parameter file.
    EXPECT_EQ(Call(1, framework::SaveParameters), 0);
    const std::string saved = testsupport::ReadText(host_.ParameterFile());
    EXPECT_NE(saved.find("corvane_pc32_read_1_0=10,0,1,1100,0,5,0,65535,0,5,999"),
              std::string::npos)
        << saved;
}

// Data beyond the host's tables are neither read nor written, whatever the
// count: inputs, outputs and words at their tables' ends.
TEST_F(RequestLimits, LargeRequestsStopAtTheHostTables) {
    PokeBits("bit", 0, std::vector<uint8_t>(100, 1));
    Ready(1,
          {{.function = 1, .count = 16384, .data = I(20)},
           {.function = 10, .count = 1024, .data = M(990)},
           {.function = 14, .count = 512, .data = M(9999)}},
          {{.function = 1, .count = 16384, .data = O(20)},
           {.function = 7, .count = 1024, .data = M(995)}});
    host_.Bits().Clear();
    Cycle(1);
    for (uint32_t n = 20; n < 25; ++n) EXPECT_TRUE(host_.Input(n)) << n;
    EXPECT_EQ(host_.Bits().setBit.size(), 5u);
    EXPECT_EQ(host_.Bits().getBit.size(), 5u);
    EXPECT_EQ(applicom_sim_log_size(), 6u);
}

}  // namespace
}  // namespace corvanetest
