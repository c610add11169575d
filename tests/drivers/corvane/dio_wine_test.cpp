// The built corvane.dio under Wine, loaded as the host loads it, with the
// stand-in APPLICOM.dll beside it (the one this test links, so one instance):
// load, start, cycles moving data both ways, clearing, and a start-up failure.
#include <gtest/gtest.h>

#include <string>

#include "applicom.h"
#include "platform/message_auto_answer.h"
#include "refhost/driver_library.h"
#include "test_host.h"

namespace {

TEST(CorvaneDio, StartCyclesAndClear) {
    refhost::DriverLibrary driver;
    ASSERT_TRUE(driver.Load("corvane.dio")) << driver.Error();
    testsupport::TestHost host(
        {.inputs = 16, .outputs = 16, .words = 64, .runState = framework::kRunStateRunning},
        driver.Entry());
    platform::AutoAnswerMessages(platform::MessageAnswer::Ok, 10);
    applicom_sim_reset();
    ASSERT_EQ(applicom_sim_configure("log on\nset 0 1 word 0 11 22 33\nset 0 1 bit 0 1 0 1 1\n"),
              0);
    // Read words 0..2 into M0010, bits 0..3 into I0004, status M0040; write
    // M0020..M0021 to words 100.., outputs 0..7 to output bits 0..; watchdog.
    testsupport::WriteText(host.ParameterFile(),
                           "[halbrun_drvio]\r\n"
                           "corvane_pc32_read_1_0=10,0,1,3,0,5,10,65535,0,5,40\r\n"
                           "corvane_pc32_read_1_1=1,0,1,4,0,0,4,65535,0,5,41\r\n"
                           "corvane_pc32_write_1_0=7,0,1,2,100,5,20,65535,0,5,42\r\n"
                           "corvane_pc32_write_1_1=2,0,1,8,0,1,0,65535,0,5,43\r\n"
                           "corvane_pc32_write_1_2=12,3,0,1,0,5,20,5,21,65535,0\r\n");
    ASSERT_EQ(host.Call(1, framework::CreateAndLoad), 0);
    ASSERT_EQ(host.Call(1, framework::Start), 0);
    for (uint32_t n = 40; n <= 43; ++n) host.Word(n) = 0x5555;
    host.Word(20) = 0x1234;
    host.Word(21) = 0;  // the watchdog's trigger: not set
    host.SetOutput(1, true);
    host.SetOutput(6, true);
    EXPECT_EQ(host.Call(1, framework::ReadInputs), 0);
    EXPECT_EQ(host.Call(1, framework::WriteOutputs), 0);

    EXPECT_EQ(host.Word(10), 11);
    EXPECT_EQ(host.Word(11), 22);
    EXPECT_EQ(host.Word(12), 33);
    EXPECT_EQ(host.Host().Variables().InputString().substr(0, 8), "00001011");
    uint16_t words[2] = {};
    ASSERT_EQ(applicom_sim_peek(0, 1, "word", 100, 2, words), 0);
    EXPECT_EQ(words[0], 0x1234);
    EXPECT_EQ(words[1], 0);
    uint8_t bits[8] = {};
    ASSERT_EQ(applicom_sim_peek(0, 1, "qbit", 0, 8, bits), 0);
    EXPECT_EQ(std::string(bits, bits + 8), std::string("\0\1\0\0\0\0\1\0", 8));
    EXPECT_EQ(applicom_sim_watchdog_count(3, nullptr), 0u);
    for (uint32_t n = 40; n <= 43; ++n) EXPECT_EQ(host.Word(n), 0) << n;

    // Clearing, the host stopped: zeros through every write request whose
    // trigger is set, then the library closed.
    host.Word(21) = 1;
    host.SetRunState(framework::kRunStateStopped);
    EXPECT_EQ(host.Call(1, framework::ClearOutputs), 0);
    ASSERT_EQ(applicom_sim_peek(0, 1, "word", 100, 2, words), 0);
    EXPECT_EQ(words[0], 0);
    ASSERT_EQ(applicom_sim_peek(0, 1, "qbit", 0, 8, bits), 0);
    EXPECT_EQ(std::string(bits, bits + 8), std::string(8, '\0'));
    uint16_t watchdogWord = 0xFFFF;
    EXPECT_EQ(applicom_sim_watchdog_count(3, &watchdogWord), 1u);
    EXPECT_EQ(watchdogWord, 0);
    EXPECT_EQ(applicom_sim_bus_balanced(), 1);

    // A card missing at the next start: the message box, -1.
    ASSERT_EQ(applicom_sim_configure("initbus 47\n"), 0);
    EXPECT_EQ(host.Call(1, framework::Start), -1);
    EXPECT_EQ(host.Call(1, framework::Close), 0);
    EXPECT_TRUE(host.Clean()) << host.DescribeFaults();
    platform::AutoAnswerMessages(platform::MessageAnswer::Failed, 0);
}

}  // namespace
