/*
 * Keeps one process-wide fake driver state and an entry point that acts like a driver's framework.
 * ResetFake starts a test from a fresh FakeDriver. FakeEntry records each call and runs the test's
 * hook. It then keeps the instance table: a create appends at liveCount, and a located command
 * checks the slot's tableIndex against the record's instance number. Close shifts the later
 * records down one.
 */
#include "fake_driver.h"

#include "refhost/host.h"

namespace hosttest {

FakeDriver& Fake() {
    static FakeDriver fake;
    return fake;
}

void ResetFake() { Fake() = FakeDriver{}; }

std::vector<std::string> FakeDriver::Sequence() const {
    std::vector<std::string> words;
    for (const FakeCall& call : calls) {
        words.push_back(std::string(refhost::CommandName(call.command)) + "#" +
                        std::to_string(call.instance));
    }
    return words;
}

int32_t TV_CDECL FakeEntry(uint32_t instanceNumber, uint32_t command,
                           framework::HostContext* context, framework::DriverSlot* slot,
                           const char* parameterFile) {
    FakeDriver& fake = Fake();
    // Recorded before the hook runs, so a call the hook fails still shows in Sequence();
    // tableIndex is the value the slot held on entry.
    fake.calls.push_back({instanceNumber, command, slot->tableIndex, context->runState,
                          parameterFile != nullptr ? parameterFile : ""});
    if (fake.hook) {
        const int32_t r = fake.hook(context, slot, instanceNumber, command);
        if (r != 0) return r;
    }
    if (command == framework::CreateDefault || command == framework::CreateAndLoad) {
        // With all four records live a create answers -1 and writes neither the slot nor the
        // table.
        if (fake.liveCount >= FakeDriver::kCapacity) return -1;
        slot->tableIndex = fake.liveCount;
        fake.table[fake.liveCount++] = instanceNumber;
        return 0;
    }
    const bool located = command <= framework::Reserved6 || command == framework::SaveParameters ||
                         command == framework::Configure || command == framework::Close;
    if (!located) return -1;
    const uint32_t index = slot->tableIndex;
    if (index >= fake.liveCount) return FakeDriver::kNotLive;
    // Close compacts even when the result is kWrongRecord. For example, with records {10, 20, 30},
    // Close at index 1 leaves liveCount 2 and the table {10, 30}.
    const int32_t result = fake.table[index] == instanceNumber ? 0 : FakeDriver::kWrongRecord;
    if (command == framework::Close) {
        --fake.liveCount;
        for (uint32_t k = index; k < fake.liveCount; ++k) fake.table[k] = fake.table[k + 1];
    }
    return result;
}

}  // namespace hosttest
