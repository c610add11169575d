// The reference host against a real driver library: testdrv, loaded by path
// through DriverLibrary (testdrv.so natively, testdrv.dio under Wine), as an
// independent host sees the driver entry and instance table at work (Wine
// takes the build's Unix path as it is). testdrv
// records what its handlers were given into host words (see testdrv.h).
#include <gtest/gtest.h>

#include <string>

#include "refhost/host.h"
#include "testdrv.h"

#ifndef TESTDRV_PATH
#error "TESTDRV_PATH must name the testdrv library"
#endif

namespace {

using refhost::CallRecord;
using refhost::Host;

class TestdrvHost {
public:
    TestdrvHost() : host(driver, Config()) {}
    static refhost::HostConfig Config() {
        refhost::HostConfig config;
        config.variables.inputs = 16;
        config.variables.outputs = 16;
        config.variables.words = testdrv::kWordCount;
        config.parameterFile = "testdrv-host-params.ini";
        return config;
    }
    uint16_t Word(uint32_t n) const { return host.Variables().Words()[n]; }
    // Calls and records a readable trace for failure messages.
    CallRecord Call(uint32_t instance, uint32_t command) {
        CallRecord call = host.Call(instance, command);
        for (const refhost::Fault& fault : call.faults) {
            ADD_FAILURE() << refhost::CommandName(command) << " #" << instance << ": "
                          << fault.message;
        }
        return call;
    }

    refhost::DriverLibrary driver;
    Host host;
};

TEST(TestdrvThroughTheHost, EntryAndInstanceTableSeenFromAnIndependentHost) {
    TestdrvHost t;
    ASSERT_TRUE(t.driver.Load(TESTDRV_PATH)) << t.driver.Error();
    Host& host = t.host;

    // Capacity: three uses; each create finds a zeroed record at the end.
    for (uint32_t instance : {1u, 2u, 3u}) {
        const CallRecord create = t.Call(instance, framework::CreateDefault);
        ASSERT_EQ(create.result, testdrv::kCreateDefault) << instance;
        EXPECT_EQ(create.tableIndex, instance - 1);
        EXPECT_EQ(t.Word(testdrv::kWordZeroed), 1);
        EXPECT_EQ(t.Word(testdrv::kWordLiveCount), instance - 1);
        EXPECT_EQ(t.Word(testdrv::kWordNumberLow), instance);
    }
    const CallRecord full = t.Call(4, framework::CreateDefault);
    EXPECT_TRUE(full.called);
    EXPECT_EQ(full.result, -1);
    EXPECT_FALSE(host.HasUse(4));

    // The instance number: written into the record before the handler runs,
    // and results pass unchanged.
    EXPECT_EQ(t.Call(2, framework::Stop).result, testdrv::kStopRun);
    EXPECT_EQ(t.Word(testdrv::kWordNumberLow), 2);
    EXPECT_EQ(t.Word(testdrv::kWordNumberHigh), 0);
    EXPECT_EQ(t.Word(testdrv::kWordPosition), 1);
    EXPECT_EQ(t.Word(testdrv::kWordTag), 2);
    EXPECT_EQ(t.Call(3, framework::Reserved6).result, 3);

    // Invalid command codes.
    EXPECT_EQ(t.Call(1, 7).result, -1);
    EXPECT_EQ(t.Call(1, 0x1234).result, -1);

    // Compaction: closing the middle use moves the last record down; the host
    // renumbers, and each use still reaches its own record.
    EXPECT_EQ(t.Call(2, framework::Close).result, testdrv::kCloseInstance);
    EXPECT_EQ(host.TableIndex(3), 1u);
    EXPECT_EQ(t.Call(3, framework::Start).result, testdrv::kStartRun);
    EXPECT_EQ(t.Word(testdrv::kWordPosition), 1);
    EXPECT_EQ(t.Word(testdrv::kWordTag), 3);
    EXPECT_EQ(t.Word(testdrv::kWordLiveCount), 2);
    EXPECT_EQ(t.Call(1, framework::Start).result, testdrv::kStartRun);
    EXPECT_EQ(t.Word(testdrv::kWordTag), 1);

    // The freed position is handed out zeroed, not as a copy of what moved.
    const CallRecord failing = t.Call(testdrv::kFailPreReadNumber, framework::CreateDefault);
    EXPECT_EQ(failing.result, testdrv::kCreateDefault);
    EXPECT_EQ(failing.tableIndex, 2u);
    EXPECT_EQ(t.Word(testdrv::kWordZeroed), 1);

    // preRead failing: ReadInputs answers -1 and readInputs does not run.
    EXPECT_EQ(t.Call(testdrv::kFailPreReadNumber, framework::ReadInputs).result, -1);
    EXPECT_EQ(t.Word(testdrv::kWordHandler), testdrv::kPreRead);
    EXPECT_EQ(t.Call(1, framework::ReadInputs).result, testdrv::kReadInputs);
    EXPECT_EQ(t.Word(testdrv::kWordHandler), testdrv::kReadInputs);

    // The bit functions and HostService code 6 of this host.
    const uint8_t pattern = 0xA5;
    for (uint32_t n = 0; n < 8; ++n) host.Variables().SetOutput(n, ((pattern >> n) & 1u) != 0);
    EXPECT_EQ(t.Call(3, framework::WriteOutputs).result, testdrv::kWriteOutputs);
    EXPECT_EQ(t.Word(testdrv::kWordOutputByte), pattern);
    EXPECT_EQ(host.Variables().InputString().substr(0, 8), "10100101");
    EXPECT_EQ(t.Call(1, framework::Reserved5).result, testdrv::kServiceProbeResult);
    EXPECT_EQ(t.Word(testdrv::kWordServiceProbe), testdrv::kServiceProbeMark);

    // A failed create leaves no use; a failing close still compacts.
    EXPECT_EQ(t.Call(2, framework::Close).hostError, "no use with instance number 2");
    EXPECT_EQ(t.Call(testdrv::kFailPreReadNumber, framework::Close).result,
              testdrv::kCloseInstance);
    const CallRecord refused = t.Call(testdrv::kFailCreateNumber, framework::CreateDefault);
    EXPECT_EQ(refused.result, -1);
    EXPECT_FALSE(host.HasUse(testdrv::kFailCreateNumber));
    EXPECT_EQ(t.Call(testdrv::kFailCloseNumber, framework::CreateDefault).tableIndex, 2u);
    EXPECT_EQ(t.Word(testdrv::kWordZeroed), 1);  // the failed create's bytes are gone
    EXPECT_EQ(t.Call(1, framework::Close).result, testdrv::kCloseInstance);
    EXPECT_EQ(host.TableIndex(testdrv::kFailCloseNumber), 1u);
    EXPECT_EQ(t.Call(testdrv::kFailCloseNumber, framework::Close).result, -1);
    EXPECT_EQ(host.Uses(), (std::vector<uint32_t>{3}));
    EXPECT_EQ(host.TableIndex(3), 0u);
    EXPECT_EQ(t.Call(3, framework::Stop).result, testdrv::kStopRun);
    EXPECT_EQ(t.Word(testdrv::kWordPosition), 0);
    EXPECT_EQ(t.Word(testdrv::kWordTag), 3);
    EXPECT_EQ(t.Word(testdrv::kWordLiveCount), 1);
    EXPECT_EQ(t.Call(3, framework::Close).result, testdrv::kCloseInstance);

    // No write outside what the driver may write, no call out of range.
    EXPECT_EQ(host.Faults().Total(), 0u);
}

}  // namespace
