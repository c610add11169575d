// The host of the in-process driver tests: the reference host (refhost) around
// a driver's DriverEntry linked into the test, with the knobs a test needs.
//
//   testsupport::TestHost host({.inputs = 16, .outputs = 15, .words = 32});
//   host.Call(7, framework::CreateDefault);      // through the host's bookkeeping
//   host.SetOutput(3, true);
//   host.Call(7, framework::WriteOutputs);
//   EXPECT_TRUE(host.Clean());                   // nothing written where it must not be
//
// The host's variables, card bus, guard bytes and fault log are refhost's.
// Its bit functions are this host's own: each call is recorded, inputs may
// only be written and outputs only read (anything else is a Bit fault), and
// the index that setBits8 / getBits8 return can be skewed to test a driver
// against an unusual host. Its service function records every call and
// forwards it to refhost's (the card bus, code 6).
//
// The bit and service functions reach the latest TestHost constructed (the
// interface gives them no context argument), so a test keeps one TestHost at
// a time in use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/driver.h"
#include "framework/host_abi.h"
#include "refhost/host.h"
#include "temp_dir.h"

namespace testsupport {

struct TestHostConfig {
    uint32_t inputs = 64;
    uint32_t outputs = 64;
    uint32_t words = 256;
    uint32_t inputBase = 16;  // host bit index of input 0
    // Host bit index of output 0; by default right after the inputs.
    uint32_t outputBase = refhost::VariableCounts::kOutputsAfterInputs;
    uint32_t online = 1;
    uint8_t runState = framework::kRunStateStopped;
    // The card behind the service codes 0 to 3, kept alive by the caller;
    // nullptr: a MemoryBus of the host's own.
    refhost::CardBus* bus = nullptr;
    // Record every bit and service call (Bits(), ServiceCalls()). Off where
    // the host must not allocate during a call (allocation counts).
    bool recordCalls = true;
};

struct ServiceCall {
    uint32_t code;
    uintptr_t a, b, c;
};

// Host bit indexes handed to each bit function, in call order.
struct BitCalls {
    std::vector<uint32_t> setBit, setBits8, getBit, getBits8;
    size_t Total() const {
        return setBit.size() + setBits8.size() + getBit.size() + getBits8.size();
    }
    void Clear() { *this = {}; }
};

class TestHost {
public:
    // entry: the DriverEntry of the driver linked into the test.
    explicit TestHost(const TestHostConfig& config = {}, DriverEntryFn entry = &::DriverEntry);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // DriverEntry of the linked driver through the host: uses by instance
    // number, slots kept and renumbered, and everything the driver must not
    // write checked after the call. The driver's result, or kRefused when the
    // host did not make the call (an unknown use, a create of a live one).
    static constexpr int32_t kRefused = INT32_MIN;
    int32_t Call(uint32_t instance, uint32_t command);
    const refhost::CallRecord& LastCall() const { return last_; }

    // The context as the driver receives it: for DriverEntry calls with slots
    // of the test's own, and for a driver's functions called directly.
    framework::HostContext* context() { return host_.MutableContext(); }
    // The parameter file of every call, in a private temporary directory.
    const std::string& ParameterFile() const { return host_.ParameterFile(); }
    const TempDir& Dir() const { return dir_; }

    void SetRunState(uint8_t runState) { host_.SetRunState(runState); }
    void SetOnline(uint32_t online) { host_.SetOnline(online); }
    // Without a service function the context's HostService is null.
    void SetServiceEnabled(bool enabled);

    // The variables, as the application sees them.
    uint16_t& Word(uint32_t n) { return host_.Variables().Words()[n]; }
    uint16_t* Words() { return host_.Variables().Words(); }
    uint32_t WordCount() const { return host_.Variables().WordCount(); }
    bool Input(uint32_t n) const { return host_.Variables().Input(n); }
    void SetInput(uint32_t n, bool on) { host_.Variables().SetInput(n, on); }
    bool Output(uint32_t n) const { return host_.Variables().Output(n); }
    void SetOutput(uint32_t n, bool on) { host_.Variables().SetOutput(n, on); }
    // The byte getBit hands back for output n (any non-zero value is on).
    void SetOutputByte(uint32_t n, uint8_t value) { host_.Variables().SetOutputByte(n, value); }
    uint32_t InputBase() const { return host_.Variables().InputBase(); }
    uint32_t OutputBase() const { return host_.Variables().OutputBase(); }

    refhost::CardBus& Bus() { return host_.Bus(); }

    // What the driver did.
    BitCalls& Bits() { return bits_; }
    const std::vector<ServiceCall>& ServiceCalls() const { return serviceCalls_; }
    // The step setBits8 and getBits8 add to the index they were given for
    // the one they return (8, as the interface describes, unless changed).
    void SetRunningStep(uint32_t step) { runningStep_ = step; }

    // Checks the guard words around the word table, then: true when no fault
    // of any kind was seen since the host was made.
    bool Clean();
    refhost::FaultLog& Faults() { return host_.Faults(); }
    // The faults seen so far, one per line, for a failure message.
    std::string DescribeFaults();

    refhost::Host& Host() { return host_; }

private:
    static int32_t TV_CDECL SetBit(uint32_t index, uint32_t value);
    static uint32_t TV_CDECL SetBits8(uint32_t index, uint32_t byte);
    static int32_t TV_CDECL GetBit(uint32_t index, uint8_t* out);
    static uint32_t TV_CDECL GetBits8(uint32_t index, uint8_t* out);
    static int32_t TV_CDECL Service(uint32_t code, uintptr_t a, uintptr_t b, uintptr_t c);
    bool IsInput(uint32_t index) const;
    bool IsOutput(uint32_t index) const;
    void BitFault(const char* function, uint32_t index);

    static TestHost* current_;
    TestHost* previous_;
    TempDir dir_;
    refhost::DriverLibrary driver_;
    refhost::Host host_;
    refhost::CallRecord last_;
    BitCalls bits_;
    std::vector<ServiceCall> serviceCalls_;
    uint32_t runningStep_ = 8;
    bool recordCalls_;
    std::vector<refhost::Fault> seen_;
};

// Makes path the driver's current parameter file (and context the current
// context) without touching its table: an unknown command keeps both and does
// nothing else.
inline void UseParameterFile(const char* path, framework::HostContext* context = nullptr) {
    DriverEntry(0, 7, context, nullptr, path);
}

}  // namespace testsupport
