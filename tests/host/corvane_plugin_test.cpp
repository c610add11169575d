// The corvane plug-in: its requests read through corvane's settings
// description, their status words decoded with the request they belong to,
// the variables they take, and its checks of a parameter file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_driver.h"
#include "refhost/parameter_check.h"
#include "refhost/run_decoder.h"

namespace {

using refhost::DecodedVariable;

// The plug-in is found by a library path; only the first test asserts it is non-null, while the
// others use it straight away.
const refhost::DriverPlugin* Corvane() { return refhost::PluginForLibrary("x/CORVANE.DIO"); }

// TERVOLAN_EXAMPLES is the examples directory; the result is its path joined with the file name.
std::string Example(const char* name) { return std::string(TERVOLAN_EXAMPLES) + "/" + name; }

// A record of a call to instance 1 that reached the driver with the given result, the shape
// ResultMeaning reads.
refhost::CallRecord Called(uint32_t command, int32_t result) {
    refhost::CallRecord call;
    call.instance = 1;
    call.command = command;
    call.called = true;
    call.result = result;
    return call;
}

TEST(CorvanePlugin, StatusWordsReadWithTheirRequests) {
    ASSERT_NE(Corvane(), nullptr);
    refhost::RunDecoder decoder(Corvane(), Example("corvane-demo.ini"), true);
    decoder.AddUse(1);
    refhost::FaultLog faults;
    refhost::VariableCounts counts;
    counts.words = 64;
    refhost::HostVariables variables(counts, faults);
    // From the variable list in the next test, word 46 is read 7's status word, and 50 and 51 are
    // those of writes 1 and 2. 0xFFFB is 65531, the status the damaged-file check gives a request
    // too large for the buffer. Word 40, left untouched, decodes as success.
    variables.Words()[46] = 32;
    variables.Words()[50] = 0xFFFB;
    variables.Words()[51] = 45;
    const std::vector<DecodedVariable> decoded = decoder.Decode(variables);
    // Thirteen lines, one per request (7 reads, then 6 writes), each numbered by its status word,
    // starting at 40.
    ASSERT_EQ(decoded.size(), 13u);
    EXPECT_EQ(decoded[0].number, 40u);
    EXPECT_EQ(decoded[0].meaning, "read 1 readiword: success");
    EXPECT_FALSE(decoded[0].alarm);
    EXPECT_EQ(decoded[6].meaning, "read 7 readword: card-library status 32");
    EXPECT_TRUE(decoded[6].alarm);
    EXPECT_EQ(decoded[7].meaning,
              "write 1 writeword: needs more than the 1024-word exchange buffer: never called");
    EXPECT_EQ(decoded[8].meaning,
              "write 2 writepackbit: status 45: the card maker's driver is not loaded (or the "
              "card library, or this function, is absent)");

    // ResultMeaning needs a host; one around the fake driver with a default config is enough here.
    hosttest::ResetFake();
    refhost::DriverLibrary driver;
    driver.Wrap(&hosttest::FakeEntry, "fake");
    refhost::Host host(driver, refhost::HostConfig{});
    EXPECT_EQ(decoder.ResultMeaning(Called(framework::CreateAndLoad, 0), host),
              "7 read and 6 write requests");
    EXPECT_EQ(decoder.ResultMeaning(Called(framework::Start, 0), host),
              "the card library and a card answered: the instance is ready");
    EXPECT_EQ(decoder.ResultMeaning(Called(framework::Configure, 1), host), "sheet confirmed");
}

// Each request lists its data variables and then its status word; write 6 takes an output bit and
// word 20 before word 55. Shared variables such as word 20 are listed again for each request that
// takes them.
TEST(CorvanePlugin, VariablesTakenByTheRequests) {
    refhost::RunDecoder decoder(Corvane(), Example("corvane-demo.ini"), true);
    decoder.AddUse(1);
    std::vector<std::string> used;
    for (const refhost::VariableUse& use : decoder.VariablesUsed()) {
        used.push_back(std::string(refhost::VariableKindName(use.kind)) + " " +
                       std::to_string(use.first) + "+" + std::to_string(use.count));
    }
    EXPECT_EQ(used,
              (std::vector<std::string>{
                  "word 0+2",    "word 40+1", "input 0+16", "word 41+1", "word 2+4",    "word 42+1",
                  "input 16+16", "word 43+1", "word 6+2",   "word 44+1", "word 8+2",    "word 45+1",
                  "word 10+1",   "word 46+1", "word 20+2",  "word 50+1", "output 0+16", "word 51+1",
                  "word 20+2",   "word 52+1", "word 20+2",  "word 53+1", "word 20+1",   "word 54+1",
                  "output 0+1",  "word 20+1", "word 55+1",
              }));
}

TEST(CorvanePlugin, TheDamagedExampleGivesEveryWarningItWasMadeFor) {
    const refhost::CheckResult result =
        refhost::CheckParameterFile(*Corvane(), Example("corvane-damaged.ini"), {});
    // The damaged file holds one instance, so all its warnings belong to that one use.
    ASSERT_EQ(result.uses.size(), 1u);
    std::vector<std::string> found;
    for (const refhost::CheckWarning& w : result.findings.Warnings()) {
        found.push_back(w.id + " " + w.where + ": " + w.text);
    }
    // The whole list is compared, order included. In the last warning, 20 words from 250 end at
    // 269; with 256 host words, words 256 to 269 fall outside.
    EXPECT_EQ(found,
              (std::vector<std::string>{
                  "refused-request read 2 (corvane_pc32_read_1_1): channel above 31: the driver "
                  "never calls it and its next save removes the key",
                  "refused-request read 3 (corvane_pc32_read_1_2): a function not in its table, "
                  "or a value that is not eleven numbers: the driver never calls it and its next "
                  "save removes the key",
                  "refused-request read 6 (corvane_pc32_read_1_5): a function not in its table, "
                  "or a value that is not eleven numbers: the driver never calls it and its next "
                  "save removes the key",
                  "refused-request write 2 (corvane_pc32_write_1_1): status not a word: the "
                  "driver never calls it and its next save removes the key",
                  "count-limit read 4 readword (corvane_pc32_read_1_3): 2000 items take 2000 "
                  "buffer words, more than 1024: never called, its status word reads 65531",
                  "no-data write 1 writeword (corvane_pc32_write_1_0): a write request without a "
                  "data variable is never called",
                  "outside-host-table read 5 readword: channel 0, equipment 5, 20 words at 0 -> "
                  "M0250..M0269: words 250..269: the host has 256 words; those beyond are neither "
                  "read nor written",
              }))
        << testing::PrintToString(found);

    // The demo file, the one the other tests decode, must raise no warning at all.
    const refhost::CheckResult demo =
        refhost::CheckParameterFile(*Corvane(), Example("corvane-demo.ini"), {});
    EXPECT_TRUE(demo.findings.Warnings().empty());
}

}  // namespace
