// The control API: the call log and the call counts, poke and peek, the
// scenario text and file, and the one instance that a test and a driver
// loading the library by name share.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "applicom_fixture.h"
#include "platform/library.h"

#ifndef APPLICOM_LIBRARY
#error "APPLICOM_LIBRARY names the library as a driver loads it"
#endif

namespace applicomtest {
namespace {

// Sets an environment variable for this whole process, replacing any earlier value; Windows has no
// setenv, so _putenv_s is used there instead.
void SetVariable(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

// The fixture's initbus is already logged as entry 0 with sequence 1, so the three transfers here
// take entries 1 to 3 and sequences 2 to 4.
TEST_F(ApplicomTest, TheLogHoldsEveryCallAsPassed) {
    uint16_t sent[2] = {0x1234, 0x5678};
    Request write{.channel = 2, .equipment = 7, .count = 2, .address = 300};
    ASSERT_EQ(Call(writeword, write, sent), 0);
    uint16_t received[2] = {};
    Request read{.channel = 2, .equipment = 7, .count = 2, .address = 300};
    ASSERT_EQ(Call(readword, read, received), 0);
    // Address 5000 lies beyond the word area, so this read is refused; it is still logged and
    // counted like any other call.
    Request refused{.channel = 2, .equipment = 7, .count = 2, .address = 5000};
    ASSERT_EQ(Call(readword, refused, received), APPLICOM_STATUS_ADDRESS_RANGE);

    ASSERT_EQ(applicom_sim_log_size(), 4u);  // initbus of the fixture first
    ApplicomSimCall call{};
    ASSERT_EQ(applicom_sim_log_entry(0, &call), 1);
    EXPECT_STREQ(call.function, "initbus");
    EXPECT_EQ(call.sequence, 1u);
    ASSERT_EQ(applicom_sim_log_entry(1, &call), 1);
    EXPECT_STREQ(call.function, "writeword");
    EXPECT_EQ(call.sequence, 2u);
    EXPECT_EQ(call.channel, 2);
    EXPECT_EQ(call.equipment, 7);
    EXPECT_EQ(call.count, 2);
    EXPECT_EQ(call.countReturned, 2);
    EXPECT_EQ(call.address, 300u);
    EXPECT_EQ(call.dataWords, 2);
    EXPECT_EQ(call.data[0], 0x1234);
    EXPECT_EQ(call.data[1], 0x5678);
    EXPECT_EQ(call.status, 0);
    ASSERT_EQ(applicom_sim_log_entry(2, &call), 1);
    EXPECT_STREQ(call.function, "readword");
    EXPECT_EQ(call.dataWords, 2);
    // A read's entry records the words it handed back, so data[1] holds the value the write above
    // stored.
    EXPECT_EQ(call.data[1], 0x5678);
    ASSERT_EQ(applicom_sim_log_entry(3, &call), 1);
    EXPECT_EQ(call.address, 5000u);
    EXPECT_EQ(call.dataWords, 0) << "a failed read hands nothing back";
    EXPECT_EQ(call.status, APPLICOM_STATUS_ADDRESS_RANGE);
    // An index at or past the log size answers 0 and fills nothing.
    EXPECT_EQ(applicom_sim_log_entry(4, &call), 0);

    EXPECT_EQ(applicom_sim_call_count("readword"), 2u);
    EXPECT_EQ(applicom_sim_call_count("writeword"), 1u);
    EXPECT_EQ(applicom_sim_call_count("readfword"), 0u);
    EXPECT_EQ(applicom_sim_call_count("nonsense"), 0u);
    // A null name counts every call: the fixture's initbus plus the three transfers gives 4.
    EXPECT_EQ(applicom_sim_call_count(nullptr), 4u);

    // Without logging, calls are counted but not logged.
    applicom_sim_clear_log();
    // Clearing the log and turning logging off leave the counts running, so readword goes from 2
    // to 3 while the log stays empty.
    applicom_sim_set_logging(0);
    ASSERT_EQ(Call(readword, read, received), 0);
    EXPECT_EQ(applicom_sim_log_size(), 0u);
    EXPECT_EQ(applicom_sim_call_count("readword"), 3u);
}

// The log keeps only the last APPLICOM_SIM_LOG_CAPACITY calls; with initbus at sequence 1 and
// CAPACITY + 10 reads after it, CAPACITY + 11 calls were made, so the oldest kept is sequence
// CAPACITY + 11 - CAPACITY + 1 = 12.
TEST_F(ApplicomTest, TheLogKeepsTheLatestCalls) {
    uint16_t word = 0;
    for (uint32_t i = 0; i < APPLICOM_SIM_LOG_CAPACITY + 10; ++i) {
        // The modulo keeps every address below 4096, inside the word area whose last word is 4095.
        Request request{.address = i % 4096};
        ASSERT_EQ(Call(readword, request, &word), 0);
    }
    ASSERT_EQ(applicom_sim_log_size(), static_cast<uint32_t>(APPLICOM_SIM_LOG_CAPACITY));
    ApplicomSimCall oldest{}, newest{};
    ASSERT_EQ(applicom_sim_log_entry(0, &oldest), 1);
    ASSERT_EQ(applicom_sim_log_entry(APPLICOM_SIM_LOG_CAPACITY - 1, &newest), 1);
    EXPECT_EQ(newest.sequence, APPLICOM_SIM_LOG_CAPACITY + 11u);
    EXPECT_EQ(oldest.sequence, 12u);
}

// Each call trips one check: an unknown area name, a null buffer, channel 32, equipment 256, two
// words starting at the last word 4095, and ibit 16384 all fail, while dword 2047 with a count of
// 1 is accepted.
TEST_F(ApplicomTest, PokeAndPeekRefuseWhatIsOutside) {
    uint16_t words[2] = {1, 2};
    EXPECT_EQ(applicom_sim_poke(0, 0, "words", 0, 1, words), APPLICOM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(applicom_sim_poke(0, 0, "word", 0, 1, nullptr), APPLICOM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(applicom_sim_poke(32, 0, "word", 0, 1, words), APPLICOM_STATUS_NO_CHANNEL);
    EXPECT_EQ(applicom_sim_peek(0, 256, "word", 0, 1, words), APPLICOM_STATUS_NO_ANSWER);
    EXPECT_EQ(applicom_sim_poke(0, 0, "word", 4095, 2, words), APPLICOM_STATUS_ADDRESS_RANGE);
    EXPECT_EQ(applicom_sim_peek(0, 0, "ibit", 16384, 1, words), APPLICOM_STATUS_ADDRESS_RANGE);
    EXPECT_EQ(applicom_sim_peek(0, 0, "dword", 2047, 1, words), 0);
}

// Each text answers the 1-based number of its first faulty line, with comment and blank lines
// counted, and leaves a non-empty error message.
TEST_F(ApplicomTest, AFaultyScenarioLineAppliesNothing) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"channel 32 absent", 1},
        {"log on\nchannel 3 somewhere", 2},
        {"absent 0 256", 1},
        {"# a comment\n\nfail readwords 0 0 1", 3},
        {"fail initbus * * 1", 1},
        {"count watchdog * * 1", 1},
        {"fail readword 0 0 1 every 0", 1},
        {"fail readword 0 0 65536", 1},
        {"initbus", 1},
        {"ident 0 0 \"A TEXT THAT IS FAR TOO LONG FOR IT\"", 1},
        {"ident 0 0 \"UNTERMINATED", 1},
        {"set 0 0 word 4095 1 2", 1},
        {"set 0 0 bit 0 2", 1},
        {"set 0 0 fword 0 1.5x", 1},
        {"absent 0 5\nfrobnicate", 2},
    };
    // Every case must fail as a whole: the good lines before the faulty one are not kept either.
    for (const Case& c : cases) {
        EXPECT_EQ(applicom_sim_configure(c.text), c.line) << c.text;
        EXPECT_NE(std::string(applicom_sim_last_error()), "") << c.text;
    }
    // "absent 0 5" of the last case was not applied.
    uint16_t word = 0;
    // The defaults address channel 0, equipment 5, which is the equipment the last case's first
    // line would have made absent.
    Request request;
    EXPECT_EQ(Call(readword, request, &word), 0);
}

// Configure asserts that the whole text was accepted; a trailing comment after a line is allowed,
// and a value such as 0x10 is read as hexadecimal.
TEST_F(ApplicomTest, AScenarioSetsChannelsStatusesAndMemory) {
    Configure(
        "# channel 2 has no card; equipment 9 of channel 0 does not answer\n"
        "channel 2 absent\n"
        "absent 0 9   # trailing comment\n"
        "set 0 4 word 10 0x10 20 30\n"
        "set 0 4 fword 0 1.5 -2\n"
        "set 0 4 qbit 3 1 1\n"
        "initbus 45\n");
    uint16_t words[3] = {};
    // A set line with several values fills consecutive addresses, so words 10, 11 and 12 hold 16,
    // 20 and 30.
    ASSERT_EQ(applicom_sim_peek(0, 4, "word", 10, 3, words), 0);
    EXPECT_EQ(words[0], 16);
    EXPECT_EQ(words[2], 30);
    float reals[2] = {};
    ASSERT_EQ(applicom_sim_peek(0, 4, "fword", 0, 2, reals), 0);
    EXPECT_EQ(reals[0], 1.5f);
    EXPECT_EQ(reals[1], -2.0f);
    uint8_t bits[3] = {};
    // "qbit 3 1 1" sets bits 3 and 4, so reading three bits from 2 gives 0, 1, 1.
    ASSERT_EQ(applicom_sim_peek(0, 4, "qbit", 2, 3, bits), 0);
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[1], 1);
    EXPECT_EQ(bits[2], 1);

    uint16_t word = 0;
    Request onAbsentChannel{.channel = 2};
    EXPECT_EQ(Call(readword, onAbsentChannel, &word), APPLICOM_STATUS_NO_CHANNEL);
    Request absentEquipment{.equipment = 9};
    EXPECT_EQ(Call(readword, absentEquipment, &word), APPLICOM_STATUS_NO_ANSWER);
    // The scenario's initbus line makes the next initbus answer 45 instead of OK.
    EXPECT_EQ(Open(), 45);
}

TEST(ApplicomScenarioFileTest, TheEnvironmentNamesTheScenarioOfAFreshLoad) {
    const std::string path = ::testing::TempDir() + "applicom-scenario-test.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("initbus 47 0\nset 1 2 word 0 99\n", file);
    std::fclose(file);
    SetVariable("TERVOLAN_APPLICOM_SCENARIO", path.c_str());
    EXPECT_EQ(applicom_sim_reset_from_environment(), 0);
    // With the file's "initbus 47 0", the first initbus answers 47 and the next one 0.
    EXPECT_EQ(Open(), 47);
    EXPECT_EQ(Open(), 0);
    uint16_t word = 0;
    ASSERT_EQ(applicom_sim_peek(1, 2, "word", 0, 1, &word), 0);
    EXPECT_EQ(word, 99);

    // An unusable file: initbus refuses rather than run another scenario.
    file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("initbus 0\nchannel 99 memory\n", file);
    std::fclose(file);
    // Channel 99 makes the file unusable: the reset answers BAD_SCENARIO and initbus keeps
    // refusing with the same status instead of opening without the scenario.
    EXPECT_EQ(applicom_sim_reset_from_environment(), APPLICOM_STATUS_BAD_SCENARIO);
    EXPECT_EQ(Open(), APPLICOM_STATUS_BAD_SCENARIO);
    std::remove(path.c_str());
    // The file was removed just above, so the reset finds nothing to read and fails in the same
    // way.
    EXPECT_EQ(applicom_sim_reset_from_environment(), APPLICOM_STATUS_BAD_SCENARIO);  // missing

    // An empty variable names no scenario, so the reset succeeds and initbus opens normally.
    SetVariable("TERVOLAN_APPLICOM_SCENARIO", "");
    EXPECT_EQ(applicom_sim_reset_from_environment(), 0);
    EXPECT_EQ(Open(), 0);
    // The file no longer exists, and the control call reports that with -1 rather than with a bus
    // status.
    EXPECT_EQ(applicom_sim_configure_file(path.c_str()), -1);
}

// APPLICOM_EXAMPLE_SCENARIO is a path the build supplies; that file is expected to set word 2 of
// equipment 1 on channel 0 to 300.
TEST_F(ApplicomTest, TheExampleScenarioIsValid) {
    EXPECT_EQ(applicom_sim_configure_file(APPLICOM_EXAMPLE_SCENARIO), 0)
        << applicom_sim_last_error();
    uint16_t word = 0;
    ASSERT_EQ(applicom_sim_peek(0, 1, "word", 2, 1, &word), 0);
    EXPECT_EQ(word, 300);
}

// A driver loads the library by name; it must reach the state this test
// drives through the control API.
TEST_F(ApplicomTest, LoadingTheLibraryByNameGivesTheSameInstance) {
    // The write goes through the symbol the loaded library resolves, while the peek and the count
    // go through the linked control API; the word 0x4321 and a count of 1 show that both reach one
    // state.
    platform::Library library;
    ASSERT_TRUE(library.Load(APPLICOM_LIBRARY)) << library.Error();
    auto write = reinterpret_cast<ApplicomTransferFn>(library.Symbol("writeword"));
    ASSERT_NE(write, nullptr);
    uint16_t sent[1] = {0x4321};
    Request request{.channel = 1, .equipment = 3, .address = 40};
    ASSERT_EQ(Call(write, request, sent), 0);
    uint16_t stored = 0;
    ASSERT_EQ(applicom_sim_peek(1, 3, "word", 40, 1, &stored), 0);
    EXPECT_EQ(stored, 0x4321);
    EXPECT_EQ(applicom_sim_call_count("writeword"), 1u);
}

}  // namespace
}  // namespace applicomtest
