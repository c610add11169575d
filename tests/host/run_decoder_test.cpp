// Results and variables with their meaning: the plug-ins of tavrin and grl40
// through the run decoder, and what the host tells by itself (a missing file,
// section or key, a full table, a system error in a result).
#include "refhost/run_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_driver.h"
#include "refhost/system_errors.h"
#include "temp_dir.h"

namespace {

using refhost::CallRecord;
using refhost::DecodedVariable;

// Builds a record of a call that reached the driver with the given result, so ResultMeaning can be
// tested without running the driver.
CallRecord Called(uint32_t instance, uint32_t command, int32_t result) {
    CallRecord call;
    call.instance = instance;
    call.command = command;
    call.called = true;
    call.result = result;
    return call;
}

// Use 1 is on port 3 at 19200 baud with its error words from 18 and two requests; use 2 shares
// port 3 and sets only its parity, and no key names use 4, which the failed-load test relies on.
const char* kTavrinFile =
    "[halbrun_drvio]\n"
    "tavrin_pc32_port_1=3\ntavrin_pc32_speed_1=19200\ntavrin_pc32_parity_1=N\n"
    "halbrun_word_1=18\ntavrin_pc32_nbrequete_1=2\n"
    "tavrin_pc32_numescl_1_0=1\ntavrin_pc32_numfonc_1_0=3\ntavrin_pc32_varexe_1_0=0\n"
    "tavrin_pc32_typevarexe_1_0=4\ntavrin_pc32_nbvar_1_0=8\n"
    "tavrin_pc32_numescl_1_1=2\ntavrin_pc32_numfonc_1_1=4\ntavrin_pc32_varexe_1_1=16\n"
    "tavrin_pc32_typevarexe_1_1=0\ntavrin_pc32_varescl_1_1=10\ntavrin_pc32_nbvar_1_1=20\n"
    "tavrin_pc32_port_2=3\ntavrin_pc32_parity_2=N\n";

class RunDecoderTest : public ::testing::Test {
protected:
    // ResetFake clears the fake driver's state left by earlier tests before it is wrapped; 32
    // words keep error words 18 and 19 inside the table.
    RunDecoderTest() {
        hosttest::ResetFake();
        driver.Wrap(&hosttest::FakeEntry, "fake");
        config.variables.words = 32;
        path = dir.File("params.ini");
        testsupport::WriteText(path, kTavrinFile);
    }
    // The plug-in is found from the library's file name, here in upper case behind a directory.
    const refhost::DriverPlugin* Tavrin() const {
        return refhost::PluginForLibrary("x/TAVRIN.DIO");
    }

    testsupport::TempDir dir;
    std::string path;
    refhost::DriverLibrary driver;
    refhost::HostConfig config;
};

TEST_F(RunDecoderTest, TavrinResultsReadWithTheirPort) {
    refhost::RunDecoder decoder(Tavrin(), path, true);
    decoder.AddUse(1);
    refhost::Host host(driver, config);
    struct Case {
        uint32_t command;
        int32_t result;
        const char* meaning;
    };
    // Each result is read with use 1's port, COM3: a Start result of 3 means the port opened,
    // negative results name a system error or the driver's own failure, CreateAndLoad 0 summarises
    // the loaded settings, and ReadInputs 0 has no text.
    const Case cases[] = {
        {framework::Start, 3, "COM3 open"},
        {framework::Start, -2147483646,
         "COM3: error 2 ERROR_FILE_NOT_FOUND: file not found (no such port)"},
        {framework::Start, -2147483643,
         "COM3: error 5 ERROR_ACCESS_DENIED: access denied (the "
         "port is in use)"},
        {framework::Start, -1, "COM3 is not a COM port number (1 to 9)"},
        {framework::Stop, -1, "COM3: its saved line settings could not be put back; it stays open"},
        {framework::SaveParameters, -1, "the parameter file could not be written"},
        {framework::CreateAndLoad, 0,
         "COM3 19200 baud N81, error words 18-19, 2 requests, 0 watch-dogs, 0 initialisation "
         "frames"},
        {framework::ReadInputs, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decoder.ResultMeaning(Called(1, c.command, c.result), host), c.meaning)
            << refhost::CommandName(c.command) << " " << c.result;
    }
}

TEST_F(RunDecoderTest, TavrinErrorWordsReadWithTheFailedRequest) {
    refhost::RunDecoder decoder(Tavrin(), path, true);
    decoder.AddUse(1);
    refhost::FaultLog faults;
    refhost::HostVariables variables(config.variables, faults);
    struct Case {
        uint16_t code;
        uint16_t position;
        const char* code_meaning;
        const char* position_meaning;
    };
    // Word 18 holds the failure code and word 19 the request position; codes from 0xFFFF downward
    // each name a failure, and only code 0 raises no alarm, while cases with a null position check
    // only the code.
    const Case cases[] = {
        {0, 0, "no failed exchange reported", "request position (no failure reported)"},
        {0xFFFF, 1, "time-out: no reply within the time-out",
         "failed: request 1, read input registers 10..11 of slave 2 -> inputs 16..47"},
        {0xFFFE, 0, "wrong slave: the reply came from another slave number",
         "failed: request 0, read holding registers 0..7 of slave 1 -> words 0..7 (or an "
         "initialisation or watch-dog frame)"},
        {0xFFFD, 1, "exception: the slave refused the request (its code is on the line)", nullptr},
        {0xFFFC, 1, "overflow: more bytes arrived than the reply awaited", nullptr},
        {0xFFFB, 7, "request too large: never sent (reads take 47 registers, writes 95)",
         "failed: request 7"},
    };
    for (const Case& c : cases) {
        variables.Words()[18] = c.code;
        variables.Words()[19] = c.position;
        const std::vector<DecodedVariable> decoded = decoder.Decode(variables);
        ASSERT_EQ(decoded.size(), 2u);
        EXPECT_EQ(decoded[0].number, 18u);
        EXPECT_EQ(decoded[0].meaning, c.code_meaning);
        EXPECT_EQ(decoded[0].alarm, c.code != 0);
        EXPECT_EQ(decoded[1].number, 19u);
        if (c.position_meaning != nullptr) {
            EXPECT_EQ(decoded[1].meaning, c.position_meaning);
        }
    }
}

TEST_F(RunDecoderTest, TheVariablesAndPortsOfTheUses) {
    refhost::RunDecoder decoder(Tavrin(), path, true);
    decoder.AddUse(1);
    decoder.AddUse(2);
    std::vector<std::string> used;
    // The list runs use by use, with the error words before the requests.
    for (const refhost::VariableUse& use : decoder.VariablesUsed()) {
        used.push_back(std::string(refhost::VariableKindName(use.kind)) + " " +
                       std::to_string(use.first) + "+" + std::to_string(use.count));
    }
    // Use 1: its error words and two requests; use 2: its error words (1, 2).
    EXPECT_EQ(used, (std::vector<std::string>{"word 18+2", "word 0+8", "input 16+32", "word 1+2"}));
    // Both uses set port 3, which gives one shared-port line naming instances 1 and 2.
    ASSERT_EQ(decoder.SharedPorts().size(), 1u);
    EXPECT_EQ(decoder.SharedPorts()[0],
              "COM3 is set for instances 1 and 2: they share the port, its line settings and its "
              "traffic");
}

TEST_F(RunDecoderTest, AFailedLoadIsExplainedAsFarAsTheHostSees) {
    refhost::Host host(driver, config);
    // Use 4 has no settings anywhere, so each case shows how far the host alone explains the
    // failure: no file, no section, or the first missing key of use 4.
    const CallRecord failed = Called(4, framework::CreateAndLoad, -1);
    struct Case {
        std::string file;
        const char* text;  // nullptr: no file
        std::string meaning;
    };
    const std::string missing = dir.File("missing.ini");
    const Case cases[] = {
        {missing, nullptr, "the parameter file " + missing + " does not exist"},
        {dir.File("other.ini"), "[other]\nkey=1\n",
         "the parameter file has no section [halbrun_drvio] (or it is empty)"},
        {path, kTavrinFile,
         "key tavrin_pc32_parity_4 is missing: the file holds no setting of instance 4"},
    };
    for (const Case& c : cases) {
        // The missing path is never written, so the first case finds no file.
        if (c.text != nullptr) testsupport::WriteText(c.file, c.text);
        refhost::RunDecoder decoder(Tavrin(), c.file, true);
        decoder.AddUse(4);
        EXPECT_EQ(decoder.ResultMeaning(failed, host), c.meaning);
    }
}

TEST_F(RunDecoderTest, AFullTableAndSystemErrorsWithoutDriverKnowledge) {
    refhost::Host host(driver, config);
    // Instance 1 is created first, so grl40, which takes one use, explains a failed create of use
    // 2 as a full table.
    ASSERT_TRUE(host.Call(1, framework::CreateDefault).Succeeded());
    const refhost::DriverPlugin* grl40 = refhost::FindPlugin("GRL40");
    ASSERT_NE(grl40, nullptr);
    refhost::RunDecoder decoder(grl40, path, false);
    decoder.AddUse(2);
    EXPECT_EQ(decoder.ResultMeaning(Called(2, framework::CreateDefault, -1), host),
              "the driver's table is full: grl40 takes 1 use");
    // Without a plug-in only system errors are explained: a known code gets its name and text, an
    // unknown one only its number, and plain -1 or -2 get nothing.
    refhost::RunDecoder plain(nullptr, path, false);
    plain.AddUse(1);
    EXPECT_EQ(plain.ResultMeaning(Called(1, framework::Start, -2147483587), host), "error 61");
    EXPECT_EQ(plain.ResultMeaning(Called(1, framework::Start, -2147483598), host),
              "error 50 ERROR_NOT_SUPPORTED: not supported by the device");
    EXPECT_EQ(plain.ResultMeaning(Called(1, framework::Start, -1), host), "");
    EXPECT_EQ(plain.ResultMeaning(Called(1, framework::Start, -2), host), "");
}

TEST_F(RunDecoderTest, Grl40LinkBit) {
    refhost::RunDecoder decoder(refhost::PluginForLibrary("/opt/x/grl40.so"), path, false);
    decoder.AddUse(1);
    refhost::FaultLog faults;
    refhost::HostVariables variables(config.variables, faults);
    // Input 15 is grl40's link bit: set, it means the link is up without alarm; cleared, it raises
    // the alarm.
    variables.SetInput(15, true);
    std::vector<DecodedVariable> decoded = decoder.Decode(variables);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].kind, refhost::VariableKind::Input);
    EXPECT_EQ(decoded[0].meaning, "link up: the box answered the latest exchange");
    EXPECT_FALSE(decoded[0].alarm);
    variables.SetInput(15, false);
    decoded = decoder.Decode(variables);
    EXPECT_TRUE(decoded[0].alarm);
    // ComPorts gives ports 1 and 2 for this use even though the file holds no grl40 key.
    EXPECT_EQ(decoder.Use(1)->ComPorts(), (std::vector<int>{1, 2}));
}

}  // namespace
