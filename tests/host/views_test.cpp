// What the views print: JSON lines for scripts, the terminal view for people.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fake_driver.h"
#include "refhost/json_lines_view.h"
#include "refhost/terminal_view.h"

namespace {

// getline drops each '\n', so text ending in a newline gives no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Used where a line also holds values that vary from run to run, such as the "ms" timing.
bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// A driver whose word 1 is an error word: 0 is fine, anything else a failure;
// Start answers the port it "opened".
class ErrorWordUse : public refhost::UseInfo {
public:
    // Declares word 1 to the views under the label "error word".
    std::vector<refhost::VariableUse> Variables() const override {
        return {{refhost::VariableKind::Word, 1, 1, "error word"}};
    }
    // Only Start gets a meaning: result 0 becomes "COM0 open". An empty string means no meaning,
    // so the CreateDefault lines show the table index instead.
    std::string ResultMeaning(uint32_t command, int32_t result) const override {
        if (command == framework::Start) return "COM" + std::to_string(result) + " open";
        return {};
    }
    // Gives one entry from word 1. The last field is the alarm flag, set whenever the value is not
    // 0. With wordCounter 1, cycle 1 decodes to "failure 1" with the alarm set.
    void Decode(const refhost::HostVariables& variables,
                std::vector<refhost::DecodedVariable>& out) const override {
        const uint16_t value = variables.Words()[1];
        out.push_back({0, refhost::VariableKind::Word, 1, value,
                       value == 0 ? "fine" : "failure " + std::to_string(value), value != 0});
    }
};

// The instance number passed to DefaultUse is ignored, so every use gets an ErrorWordUse.
class ErrorWordPlugin : public refhost::DriverPlugin {
public:
    const char* Name() const override { return "errorword"; }
    uint32_t Capacity() const override { return 4; }
    std::unique_ptr<refhost::UseInfo> DefaultUse(uint32_t) const override {
        return std::make_unique<ErrorWordUse>();
    }
};

// The view ranges added here come out as "0-1", "0-3" and "0-2" in the view event and in the
// terminal labels. The decoder follows instance 1 only.
class ViewsTest : public ::testing::Test {
protected:
    ViewsTest() {
        hosttest::ResetFake();
        driver.Wrap(&hosttest::FakeEntry, "fake");
        config.variables.inputs = 4;
        config.variables.outputs = 3;
        config.variables.words = 2;
        plan.cycles = 2;
        plan.periodMs = 0;
        plan.wordCounter = 1;  // the error word counts the cycles: 1, then 2
        decoder.AddUse(1);
        setup.words.Add(0, 2);
        setup.inputs.Add(0, 4);
        setup.outputs.Add(0, 3);
        setup.decoder = &decoder;
    }
    refhost::DriverLibrary driver;
    refhost::HostConfig config;
    refhost::RunPlan plan;
    ErrorWordPlugin plugin;
    // Declared after plugin so its address is valid here. setup takes the decoder in the
    // constructor body.
    refhost::RunDecoder decoder{&plugin, "params.ini", false};
    refhost::ViewSetup setup;
};

// The command count is 8: create, start, two reads and two writes, stop, close. OnLoad is what
// puts out the first line.
TEST_F(ViewsTest, JsonLinesOneObjectPerCommandAndCycle) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    refhost::JsonLinesView view(out, host, setup);
    view.OnLoad("fake", true, "");
    refhost::Runner(host, plan, &view).Run();
    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 9u);  // load, view, create, start, 2 cycles, stop, close, end
    EXPECT_EQ(lines[0], R"({"event":"load","driver":"fake","ok":true})");
    EXPECT_EQ(lines[1], R"({"event":"view","words":"0-1","inputs":"0-3","outputs":"0-2"})");
    EXPECT_EQ(lines[2], R"({"event":"command","instance":1,"command":"CreateDefault","code":65531,)"
                        R"("result":0,"tableIndex":0,"faults":[]})");
    EXPECT_TRUE(Has(lines[3], R"("command":"Start","code":0,"result":0,"tableIndex":0,)"
                              R"("meaning":"COM0 open")"));
    // The cycle's "ms" value varies, so only the fixed parts are matched.
    EXPECT_TRUE(Has(lines[4], R"({"event":"cycle","cycle":1,"ms":)"));
    EXPECT_TRUE(Has(lines[4],
                    R"("results":[{"instance":1,"read":0,"write":0}],)"
                    R"("inputs":"0000","outputs":"100","words":[0,1],)"
                    R"("decoded":[{"instance":1,"kind":"word","number":1,"value":1,)"
                    R"("meaning":"failure 1","alarm":true}],"faultTotal":0,"faults":[]})"));
    EXPECT_TRUE(Has(lines[5], R"("outputs":"010","words":[0,2])"));
    EXPECT_TRUE(Has(lines[8], R"({"event":"end","ok":true,"interrupted":false,"commands":8,)"
                              R"("failures":0,"cycles":2,)"));
    EXPECT_TRUE(Has(lines[8], R"("faults":{"bit":0,"service":0,"guard":0,"table":0,)"
                              R"("orphan":0}})"));
}

// The hook sets bit 99, far past the 4 inputs, on ReadInputs. The cycle line shows it as a bit
// fault, and the end line reports ok false. The lines are create, start, the cycle, stop, close,
// end, and then the extra Start.
TEST_F(ViewsTest, JsonLinesShowRefusalsAndFaults) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    setup.decoder = nullptr;
    refhost::JsonLinesView view(out, host, setup);
    hosttest::Fake().hook = [](framework::HostContext* context, framework::DriverSlot*, uint32_t,
                               uint32_t command) -> int32_t {
        if (command == framework::ReadInputs) context->setBit(99, 1);
        return 0;
    };
    plan.cycles = 1;
    refhost::Runner(host, plan, &view).Run();
    // The run has already closed instance 1, so this call gets a host error, which is printed with
    // a null result.
    view.OnCommand(host.Call(1, framework::Start));
    const std::vector<std::string> lines = Lines(out.str());
    EXPECT_TRUE(Has(lines[2], R"("decoded":[],"faultTotal":1,"faults":[{"kind":"bit",)"
                              R"("message":"setBit(99): )"));
    EXPECT_TRUE(Has(lines[5], R"("ok":false)"));
    EXPECT_TRUE(Has(lines[6], R"("result":null,"error":"no use with instance number 1")"));
}

TEST(JsonStringTest, Escapes) {
    EXPECT_EQ(refhost::JsonString("a\"b\\c\nd\x01"), R"("a\"b\\c\nd\u0001")");
}

// One line per cycle with no escape sequences. After the '|' comes each decoded word: its value in
// decimal (width 5), in 4-digit hex, then its meaning.
TEST_F(ViewsTest, TerminalPlainLinesLabelWhatTheyShow) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    std::ostringstream err;
    refhost::TerminalView view(out, err, host, setup, refhost::TerminalView::CycleLines::Plain);
    refhost::Runner(host, plan, &view).Run();
    const std::vector<std::string> lines = Lines(out.str());
    EXPECT_EQ(lines[0], "instance 1: CreateDefault -> 0 (tableIndex 0)");
    EXPECT_EQ(lines[1], "instance 1: Start -> 0 (COM0 open)");
    EXPECT_TRUE(Has(lines[2], "cycle 1 ")) << lines[2];
    EXPECT_TRUE(Has(lines[2],
                    " #1 r=0 w=0 in[0-3]=0000 out[0-2]=100 words[0-1]=0 1 | "
                    "#1 word 1 =     1 0001  failure 1"))
        << lines[2];
    EXPECT_EQ(lines.back(), "OK");
    EXPECT_EQ(out.str().find("\x1b["), std::string::npos);
}

// Fixing the width at 40 keeps the layout from depending on the real terminal. The label sits on
// one line, with the values below, aligned under the positions.
TEST_F(ViewsTest, TerminalRedrawsALabelledBlockInPlace) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    std::ostringstream err;
    setup.columns = [] { return 40u; };
    refhost::TerminalView view(out, err, host, setup, refhost::TerminalView::CycleLines::Redraw);
    refhost::Runner(host, plan, &view).Run();
    // Header, two lines each for inputs and outputs, the words' title and
    // line, one decoded word: the second cycle moves back over eight lines.
    EXPECT_NE(out.str().find("\x1b[8A\x1b[J"), std::string::npos);
    EXPECT_NE(out.str().find("inputs   0\n         0000\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("words (number: decimal hex)\n"
                             "     0:     0 0000       1:     1 0001\n"),
              std::string::npos)
        << out.str();
    // The block fits the width (command lines and the summary are a log).
    const size_t begin = out.str().find("cycle 1 ");
    const size_t end = out.str().find("instance 1: Stop");
    for (std::string line : Lines(out.str().substr(begin, end - begin))) {
        // The cursor-up and erase codes put nothing on screen, so only the text after the last
        // erase counts toward the width.
        const size_t erase = line.rfind("\x1b[J");
        if (erase != std::string::npos) line.erase(0, erase + 3);
        EXPECT_LE(line.size(), 40u) << line;
    }
}

// With no per-cycle lines, only the alarmed decoded values print, each with a "cycle N:" prefix.
// Both cycles print because word 1 is 1 and then 2. The summary still gives the cycle count.
TEST_F(ViewsTest, TerminalQuietCyclesShowFailuresAndDecodedChanges) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    std::ostringstream err;
    refhost::TerminalView view(out, err, host, setup, refhost::TerminalView::CycleLines::None);
    refhost::Runner(host, plan, &view).Run();
    EXPECT_EQ(out.str().find("cycle 1 "), std::string::npos);
    EXPECT_NE(out.str().find("cycle 1: #1 word 1 =     1 0001  failure 1\n"
                             "cycle 2: #1 word 1 =     2 0002  failure 2\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("cycles 2 in "), std::string::npos);
}

// A load failure and a warning both go to the error stream, and the output stream stays empty.
TEST_F(ViewsTest, LoadFailuresAndWarningsGoToTheErrorStream) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    std::ostringstream err;
    refhost::TerminalView view(out, err, host, setup, refhost::TerminalView::CycleLines::None);
    view.OnLoad("x.so", false, "x.so: cannot open shared object file");
    view.OnWarning("COM3 is set for instances 1 and 2");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              "driver x.so NOT loaded: x.so: cannot open shared object file\n"
              "warning: COM3 is set for instances 1 and 2\n");
}

}  // namespace
