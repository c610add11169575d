// The reference host's view of corvane's requests: read from the parameter
// file through corvane's settings description, one line each with its status
// word, printed again when a status word changes.
#include "corvane/corvane_requests_view.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fake_driver.h"
#include "temp_dir.h"

namespace {

using refhost::corvane_view::LoadRequests;
using refhost::corvane_view::RequestLine;

// The key ends in instance and index, so read_1_0 is R1 and write_1_3 is W4 of instance 1, and
// read_2_5 is R6 of instance 2. Channel 40 makes read_1_1 invalid, so three of the four keys
// become requests.
constexpr const char* kFile =
    "[halbrun_drvio]\r\n"
    "corvane_pc32_read_1_0=10,0,5,10,100,5,100,65535,0,5,2\r\n"
    "corvane_pc32_read_1_1=10,40,5,10,100,5,100,65535,0,5,2\r\n"  // channel 40: invalid
    "corvane_pc32_write_1_3=7,1,2,1,4294967295,5,9999,1,1,5,3\r\n"
    "corvane_pc32_read_2_5=16,3,4,16,0,65535,0,65535,0,65535,0\r\n";

TEST(CorvaneRequestsView, RequestsFromTheParameterFile) {
    testsupport::TempDir dir("corvane_view");
    const std::string path = dir.File("params.ini");
    testsupport::WriteText(path, kFile);
    // Instance 3 has no key in the file, so asking for it adds nothing.
    const auto requests = LoadRequests(path, {1, 2, 3});
    ASSERT_EQ(requests.size(), 3u);
    // R1's status word is M0002 and W4's is M0003, so they show words[2] = 7 and words[3] = 65535;
    // R6 has no status variable and shows dashes.
    const uint16_t words[4] = {0, 0, 7, 65535};
    EXPECT_EQ(RequestLine(requests[0], words, 4),
              "R1    readword      ch0  eq5   @100        n10    M0100 trig ----- M0002=7");
    EXPECT_EQ(RequestLine(requests[1], words, 4),
              "W4    writeword     ch1  eq2   @4294967295 n1     M9999 trig O0001 M0003=65535");
    EXPECT_EQ(RequestLine(requests[2], words, 4),
              "R6    readident     ch3  eq4   @0          n16    ----- trig ----- -----=-");
    // With only three words, index 3 of M0003 is past the end, so the value column, from character
    // 67, shows "-".
    EXPECT_EQ(RequestLine(requests[1], words, 3).substr(67), "M0003=-");  // beyond the words
    EXPECT_EQ(requests[2].instance, 2u);

    // Either slash style and either letter case are accepted; another base name is refused, even
    // one starting with corvane.
    EXPECT_TRUE(refhost::corvane_view::IsCorvane("build/native/drivers/corvane/corvane.so"));
    EXPECT_TRUE(refhost::corvane_view::IsCorvane("C:\\TERVOLAN\\CORVANE.DIO"));
    EXPECT_FALSE(refhost::corvane_view::IsCorvane("tavrin.so"));
    EXPECT_FALSE(refhost::corvane_view::IsCorvane("corvane2.so"));
}

// With plain cycle lines the requests are printed at the first cycle, after
// every cycle that changed a status word, and at the end.
TEST(CorvaneRequestsView, PrintedAgainWhenAStatusWordChanges) {
    testsupport::TempDir dir("corvane_view");
    const std::string path = dir.File("params.ini");
    testsupport::WriteText(path, kFile);
    hosttest::ResetFake();
    refhost::DriverLibrary driver;
    driver.Wrap(&hosttest::FakeEntry, "corvane.so");
    refhost::HostConfig config;
    // Four words, so the status words M0002 and M0003 lie inside the table.
    config.variables.words = 4;
    refhost::Host host(driver, config);
    int reads = 0;
    // The third ReadInputs sets R1's status word (word 2) to 33, so exactly one cycle changes a
    // status word.
    hosttest::Fake().hook = [&reads](framework::HostContext* context, framework::DriverSlot*,
                                     uint32_t, uint32_t command) -> int32_t {
        if (command == framework::ReadInputs && ++reads == 3) context->words[2] = 33;
        return 0;
    };
    std::ostringstream out;
    refhost::TerminalView terminal(out, host, 4, refhost::TerminalView::CycleLines::Plain);
    refhost::corvane_view::RequestsView view(out, host, terminal, LoadRequests(path, {1}),
                                             refhost::TerminalView::CycleLines::Plain);
    refhost::RunPlan plan;
    plan.cycles = 5;
    plan.periodMs = 0;
    plan.pattern = refhost::OutputPattern::None;
    refhost::Runner(host, plan, &view).Run();
    const std::string text = out.str();
    // With five cycles: printed at cycle 1, after cycle 3 (word 2 becomes 33), and at the end,
    // giving three headers.
    size_t headers = 0;
    for (size_t at = text.find("corvane instance 1"); at != std::string::npos;
         at = text.find("corvane instance 1", at + 1)) {
        ++headers;
    }
    EXPECT_EQ(headers, 3u) << text;
    EXPECT_NE(text.find("M0002=33"), std::string::npos) << text;
}

}  // namespace
