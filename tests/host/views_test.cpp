// What the views print.
#include "refhost/views.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fake_driver.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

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
        plan.wordCounter = 1;
    }
    refhost::DriverLibrary driver;
    refhost::HostConfig config;
    refhost::RunPlan plan;
};

TEST_F(ViewsTest, JsonLinesOneObjectPerCommandAndCycle) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    refhost::JsonLinesView view(out, host, 8);
    view.OnLoad("fake", true, "");
    refhost::Runner(host, plan, &view).Run();
    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 8u);  // load, create, start, 2 cycles, stop, close, end
    EXPECT_EQ(lines[0], R"({"event":"load","driver":"fake","ok":true})");
    EXPECT_EQ(lines[1], R"({"event":"command","instance":1,"command":"CreateDefault","code":65531,)"
                        R"("result":0,"tableIndex":0,"faults":[]})");
    EXPECT_TRUE(Has(lines[3], R"({"event":"cycle","cycle":1,"ms":)"));
    EXPECT_TRUE(Has(lines[3], R"("results":[{"instance":1,"read":0,"write":0}],)"
                              R"("inputs":"0000","outputs":"100","words":[0,1],)"
                              R"("faultTotal":0,"faults":[]})"));
    EXPECT_TRUE(Has(lines[4], R"("outputs":"010","words":[0,2])"));
    EXPECT_TRUE(Has(lines[7], R"({"event":"end","ok":true,"commands":8,"failures":0,)"
                              R"("cycles":2,)"));
    EXPECT_TRUE(Has(lines[7], R"("faults":{"bit":0,"service":0,"guard":0,"table":0,)"
                              R"("orphan":0}})"));
}

TEST_F(ViewsTest, JsonLinesShowRefusalsAndFaults) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    refhost::JsonLinesView view(out, host, 1);
    hosttest::Fake().hook = [](framework::HostContext* context, framework::DriverSlot*, uint32_t,
                               uint32_t command) -> int32_t {
        if (command == framework::ReadInputs) context->setBit(99, 1);
        return 0;
    };
    plan.cycles = 1;
    refhost::Runner(host, plan, &view).Run();
    view.OnCommand(host.Call(1, framework::Start));
    const std::vector<std::string> lines = Lines(out.str());
    EXPECT_TRUE(Has(lines[2], R"("faultTotal":1,"faults":[{"kind":"bit","message":"setBit(99): )"));
    EXPECT_TRUE(Has(lines[5], R"("ok":false)"));
    EXPECT_TRUE(Has(lines[6], R"("result":null,"error":"no use with instance number 1")"));
}

TEST(JsonStringTest, Escapes) {
    EXPECT_EQ(refhost::JsonString("a\"b\\c\nd\x01"), R"("a\"b\\c\nd\u0001")");
}

TEST_F(ViewsTest, TerminalPlainLinesPerCycle) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    refhost::TerminalView view(out, host, 2, refhost::TerminalView::CycleLines::Plain);
    refhost::Runner(host, plan, &view).Run();
    const std::vector<std::string> lines = Lines(out.str());
    EXPECT_EQ(lines[0], "instance 1: CreateDefault -> 0 (tableIndex 0)");
    EXPECT_EQ(lines[1], "instance 1: Start -> 0");
    EXPECT_TRUE(Has(lines[2], "cycle 1 ")) << lines[2];
    EXPECT_TRUE(Has(lines[2], " #1 r=0 w=0 in=0000 out=100 words=0 1")) << lines[2];
    EXPECT_EQ(lines.back(), "OK");
    EXPECT_EQ(out.str().find("\x1b["), std::string::npos);
}

TEST_F(ViewsTest, TerminalRedrawsInPlace) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    refhost::TerminalView view(out, host, 2, refhost::TerminalView::CycleLines::Redraw);
    refhost::Runner(host, plan, &view).Run();
    // The second cycle moves back over the four lines of the first.
    EXPECT_NE(out.str().find("\x1b[4A\x1b[J"), std::string::npos);
}

TEST_F(ViewsTest, TerminalQuietCyclesOnlyShowFailures) {
    refhost::Host host(driver, config);
    std::ostringstream out;
    refhost::TerminalView view(out, host, 2, refhost::TerminalView::CycleLines::None);
    refhost::Runner(host, plan, &view).Run();
    EXPECT_EQ(out.str().find("cycle 1 "), std::string::npos);
    EXPECT_NE(out.str().find("cycles 2 in "), std::string::npos);
}

}  // namespace
