/*
 * Builds refhost's host around a wrapped driver entry and replaces the context's bit and service
 * functions with static ones of its own. Those functions get no context argument, so they reach
 * the host through current_. Each constructor points current_ at the newest TestHost and each
 * destructor restores the one before, so hosts nest like a stack. Bit calls are recorded and
 * checked for direction (inputs are set, outputs are got), and any other use becomes a Bit fault.
 * Call keeps the last record and gathers its faults in seen_ for DescribeFaults.
 */
#include "test_host.h"

#include <utility>

namespace testsupport {

TestHost* TestHost::current_ = nullptr;

namespace {

// Copies the test's counts and bases into refhost's config and puts the parameter file in the
// host's private directory.
refhost::HostConfig HostConfigOf(const TestHostConfig& config, const TempDir& dir) {
    refhost::HostConfig host;
    host.variables.inputs = config.inputs;
    host.variables.outputs = config.outputs;
    host.variables.words = config.words;
    host.variables.inputBase = config.inputBase;
    host.variables.outputBase = config.outputBase;
    host.online = config.online;
    host.parameterFile = dir.File("parameters.ini");
    return host;
}

// Wraps the entry before returning, so host_ is built around a driver that already has it.
refhost::DriverLibrary& Wrapped(refhost::DriverLibrary& driver, DriverEntryFn entry) {
    driver.Wrap(entry, "driver under test");
    return driver;
}

}  // namespace

// Members are initialised in declaration order, so dir_ and driver_ exist before host_ uses them.
// Declaring host_ before either would hand it an unbuilt directory or driver.
TestHost::TestHost(const TestHostConfig& config, DriverEntryFn entry)
    : previous_(current_),
      dir_("tervolan_host"),
      host_(Wrapped(driver_, entry), HostConfigOf(config, dir_), config.bus),
      recordCalls_(config.recordCalls) {
    framework::HostContext* c = context();
    c->setBit = &TestHost::SetBit;
    c->setBits8 = &TestHost::SetBits8;
    c->getBit = &TestHost::GetBit;
    c->getBits8 = &TestHost::GetBits8;
    c->HostService = &TestHost::Service;
    host_.SetRunState(config.runState);
    // current_ is set last, after the context already points at this host's functions.
    current_ = this;
}

TestHost::~TestHost() { current_ = previous_; }

int32_t TestHost::Call(uint32_t instance, uint32_t command) {
    last_ = host_.Call(instance, command);
    seen_.insert(seen_.end(), last_.faults.begin(), last_.faults.end());
    // kRefused is returned only when the host made no call. The faults of every call accumulate in
    // seen_.
    return last_.called ? last_.result : kRefused;
}

void TestHost::SetServiceEnabled(bool enabled) {
    context()->HostService = enabled ? &TestHost::Service : nullptr;
}

// Checking the guards first lets any overwrite they find count in the total.
bool TestHost::Clean() {
    host_.Variables().CheckWordGuards();
    return host_.Faults().Total() == 0;
}

std::string TestHost::DescribeFaults() {
    // Pending faults are moved from the log into seen_, so each listing includes what was found
    // since the last Call.
    std::vector<refhost::Fault> pending = host_.Faults().TakePending();
    seen_.insert(seen_.end(), pending.begin(), pending.end());
    std::string text;
    for (const refhost::Fault& fault : seen_) {
        text += std::string(refhost::FaultKindName(fault.kind)) + ": " + fault.message + "\n";
    }
    return text;
}

bool TestHost::IsInput(uint32_t index) const {
    const refhost::HostVariables& v = host_.Variables();
    // The subtraction happens only after the base check, so the unsigned difference cannot wrap.
    // With base 16 and 64 inputs, indexes 16 to 79 pass, while 80 gives 64 and fails.
    return index >= v.InputBase() && index - v.InputBase() < v.InputCount();
}

bool TestHost::IsOutput(uint32_t index) const {
    const refhost::HostVariables& v = host_.Variables();
    return index >= v.OutputBase() && index - v.OutputBase() < v.OutputCount();
}

void TestHost::BitFault(const char* function, uint32_t index) {
    host_.Faults().Add(refhost::FaultKind::Bit, std::string(function) + "(" +
                                                    std::to_string(index) +
                                                    "): outside the variables it may reach");
}

int32_t TestHost::SetBit(uint32_t index, uint32_t value) {
    TestHost& h = *current_;
    if (h.recordCalls_) h.bits_.setBit.push_back(index);
    if (!h.IsInput(index)) {
        h.BitFault("setBit", index);
        return 0;
    }
    return h.host_.Variables().SetBit(index, value);
}

uint32_t TestHost::SetBits8(uint32_t index, uint32_t byte) {
    TestHost& h = *current_;
    if (h.recordCalls_) h.bits_.setBits8.push_back(index);
    // All eight bits must be inputs, and index + 7 < index catches wrapping: for 0xFFFFFFFC the
    // last bit would land at 3. The returned index advances by runningStep_ whether or not the
    // write was refused.
    if (!h.IsInput(index) || !h.IsInput(index + 7) || index + 7 < index) {
        h.BitFault("setBits8", index);
    } else {
        h.host_.Variables().SetBits8(index, byte);
    }
    return index + h.runningStep_;
}

int32_t TestHost::GetBit(uint32_t index, uint8_t* out) {
    TestHost& h = *current_;
    if (h.recordCalls_) h.bits_.getBit.push_back(index);
    if (!h.IsOutput(index)) {
        h.BitFault("getBit", index);
        // A refused read still clears the caller's byte.
        if (out != nullptr) *out = 0;
        return 0;
    }
    return h.host_.Variables().GetBit(index, out);
}

uint32_t TestHost::GetBits8(uint32_t index, uint8_t* out) {
    TestHost& h = *current_;
    if (h.recordCalls_) h.bits_.getBits8.push_back(index);
    if (!h.IsOutput(index) || !h.IsOutput(index + 7) || index + 7 < index) {
        h.BitFault("getBits8", index);
        if (out != nullptr) *out = 0;
    } else {
        h.host_.Variables().GetBits8(index, out);
    }
    return index + h.runningStep_;
}

// The call is recorded before forwarding, so it is listed whatever refhost's service answers.
int32_t TestHost::Service(uint32_t code, uintptr_t a, uintptr_t b, uintptr_t c) {
    TestHost& h = *current_;
    if (h.recordCalls_) h.serviceCalls_.push_back({code, a, b, c});
    return h.host_.Services().Call(code, a, b, c);
}

}  // namespace testsupport
