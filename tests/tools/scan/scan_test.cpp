// The line scan against a multi-drop line (a healthy slave, a silent one, one
// answering exceptions) that answers only at 19200 baud: it finds the two
// that answer, at that speed only, and asks every number and speed once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "line_scan.h"
#include "scripted_slave.h"
#include "temp_dir.h"

namespace {

// Sets exception code 2 on every slave it builds. The test expects that code back from the slave
// with Exception behaviour.
modbussim::SlaveConfig Slave(uint8_t number, modbussim::Behaviour behaviour) {
    modbussim::SlaveConfig config;
    config.slave = number;
    config.behaviour = behaviour;
    config.exceptionCode = 2;
    return config;
}

TEST(LineScan, FindsTheSlavesThatAnswerAtTheirSpeed) {
    testsupport::TempDir dir("line_scan");
    // The scan is expected to find port 4 as the com4 file created in this temp dir, and port 6 as
    // a missing COM6.
    setenv("TERVOLAN_COM_DIR", dir.Path().c_str(), 1);
    modbussim::LineConfig at19200;
    // Slaves on this line answer only at 19200 baud, so the probes at 9600 go unanswered.
    at19200.onlyAtBaud = 19200;
    modbussim::ScriptedSlave line(
        dir.File("com4"),
        {Slave(1, modbussim::Behaviour::Normal), Slave(2, modbussim::Behaviour::Silent),
         Slave(3, modbussim::Behaviour::Exception)},
        at19200);
    // Register 7 of slave 1. plan.address asks for it, and the Normal probe must return this
    // value.
    line.SetHolding(1, 7, 0x1234);

    linescan::ScanPlan plan;
    plan.port = 4;
    plan.bauds = {9600, 19200};
    plan.parities = {'N'};
    plan.slaves = {1, 2, 3, 4};
    plan.address = 7;
    plan.timeoutMs = 150;  // generous: a loaded machine may delay a simulated reply
    size_t asked = 0;
    size_t reportedTotal = 0;
    linescan::ScanObserver observer;
    // Called before each probe. `done` must equal the number of earlier calls, and `total` the
    // planned count.
    observer.before = [&](uint32_t, char, int, size_t done, size_t total) {
        EXPECT_EQ(done, asked);
        reportedTotal = total;
        ++asked;
    };
    std::vector<linescan::Probe> heard;
    std::string error;
    ASSERT_TRUE(linescan::RunScan(plan, observer, &heard, &error)) << error;

    // 2 bauds x 1 parity x 4 slaves = 8 probes, each asked exactly once.
    EXPECT_EQ(asked, 8u);
    EXPECT_EQ(reportedTotal, 8u);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].baud, 19200u);
    EXPECT_EQ(heard[0].slave, 1);
    EXPECT_EQ(heard[0].answer, linescan::Answer::Normal);
    EXPECT_EQ(heard[0].value, 0x1234);
    EXPECT_EQ(heard[1].baud, 19200u);
    EXPECT_EQ(heard[1].slave, 3);
    EXPECT_EQ(heard[1].answer, linescan::Answer::Exception);
    EXPECT_EQ(heard[1].exceptionCode, 2);
    // The silent slave heard its request at 19200; at 9600 nobody served.
    EXPECT_EQ(line.Counters(2).requests, 1u);
    // The four probes sent at 9600, one for each slave number.
    EXPECT_EQ(line.Counters().wrongSpeed, 4u);
    // The bound printed before a scan covers the scan.
    EXPECT_GE(linescan::WorstCaseMs(plan), 8u * 40u);
}

// A slave that sends bytes that don't form a valid reply. The scan keeps them but reports them as
// Garbled, not as a slave found.
TEST(LineScan, GarbledRepliesAreHeardButNotFound) {
    testsupport::TempDir dir("line_scan_garbled");
    setenv("TERVOLAN_COM_DIR", dir.Path().c_str(), 1);
    modbussim::ScriptedSlave line(dir.File("com5"), Slave(9, modbussim::Behaviour::Garbage));
    linescan::ScanPlan plan;
    plan.port = 5;
    plan.bauds = {9600};
    plan.parities = {'N'};
    plan.slaves = {9};
    plan.timeoutMs = 150;  // generous: a loaded machine may delay a simulated reply
    std::vector<linescan::Probe> heard;
    std::string error;
    // No observer callbacks are set.
    ASSERT_TRUE(linescan::RunScan(plan, {}, &heard, &error)) << error;
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].answer, linescan::Answer::Garbled);
    EXPECT_FALSE(heard[0].reply.empty());
}

// The error must name the missing port as COM6.
TEST(LineScan, AMissingPortIsAnError) {
    testsupport::TempDir dir("line_scan_none");
    setenv("TERVOLAN_COM_DIR", dir.Path().c_str(), 1);
    linescan::ScanPlan plan;
    plan.port = 6;
    plan.slaves = {1};
    std::vector<linescan::Probe> heard;
    std::string error;
    EXPECT_FALSE(linescan::RunScan(plan, {}, &heard, &error));
    EXPECT_NE(error.find("COM6"), std::string::npos) << error;
}

// Numbers are bounded to 1..247. Duplicates merge and the result comes out sorted ("5,1-2,2" gives
// 1 2 5). Values out of bounds, reversed ranges, empty items, letters, trailing text and an empty
// string are all refused.
TEST(NumberList, RangesAndRefusals) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"1-3,7", true, {1, 2, 3, 7}},
        {"5,1-2,2", true, {1, 2, 5}},
        {"247", true, {247}},
        {"0-2", false, {}},
        {"3-1", false, {}},
        {"1-248", false, {}},
        {"1,,2", false, {}},
        {"a", false, {}},
        {"1-2x", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> numbers;
        EXPECT_EQ(linescan::ParseNumberList(c.text, 1, 247, &numbers), c.ok);
        if (c.ok) {
            EXPECT_EQ(numbers, c.numbers);
        }
    }
}

}  // namespace
