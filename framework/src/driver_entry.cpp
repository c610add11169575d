// DriverEntry and the instance table.
//
// Every call keeps the host's context, parameter-file path and HostService
// pointer, then finds (locate) or makes (create) the instance record the
// slot's tableIndex names, writes the instance number into it and calls the
// driver's handler. State is process-wide, one set per driver library; there
// is no lock (the host calls one driver from one thread at a time).
//
// The host passes the slot's tableIndex unchecked: what each command does with
// an index that is not live is the decision "Table index from the host" in
// docs/decisions.md (LocateLive, Create and CloseAt below). SaveParameters
// runs its handler inside one batch of parameter writes (parameter_file.h):
// -1 when any write failed, else the handler's result.
#include <bit>
#include <bitset>
#include <cstring>

#include "framework/driver.h"
#include "framework/parameter_store.h"
#include "platform/resources.h"

static_assert(std::endian::native == std::endian::little,
              "instance numbers are stored little-endian as the host reads them");

namespace framework {
namespace {

constexpr uint32_t kMaxCapacity = 65536;  // capacity is a u16

struct FrameworkState {
    bool loaded = false;
    const DriverDefinition* driver = nullptr;
    DriverDescriptor descriptor{};
    HostContext* context = nullptr;
    const char* parameterFile = nullptr;
    HostServiceFn hostService = nullptr;
    char helpPath[kHelpPathSize] = {};
    uint32_t sheetIndex = 0;
    uint32_t liveCount = 0;
    // Positions (>= liveCount) whose bytes are a copy of a record that a
    // compaction moved one position down.
    std::bitset<kMaxCapacity> movedFrom;
};

FrameworkState& State() {
    static FrameworkState state;
    return state;
}

void EnsureLoaded() {
    // The library entry calls LibraryLoaded; a program that links the framework
    // statically and forgets to gets the same state on its first call.
    if (!State().loaded) LibraryLoaded(platform::ModuleHandle());
}

uint32_t Capacity() {
    const FrameworkState& s = State();
    return s.driver->tableStorage != nullptr ? s.descriptor.capacity : 0;
}

DriverInstance* RecordAt(uint32_t index) {
    const FrameworkState& s = State();
    return reinterpret_cast<DriverInstance*>(s.driver->tableStorage +
                                             static_cast<size_t>(index) * s.descriptor.recordSize);
}

void WriteInstanceNumber(DriverInstance* instance, uint32_t instanceNumber) {
    const DriverDescriptor& d = State().descriptor;
    if (static_cast<uint32_t>(d.numberOffset) + sizeof(uint32_t) > d.recordSize) return;
    std::memcpy(reinterpret_cast<uint8_t*>(instance) + d.numberOffset, &instanceNumber,
                sizeof(instanceNumber));
}

int32_t Call(InstanceHandler handler, DriverInstance* instance) {
    return handler != nullptr ? handler(instance) : 0;
}

// Locate, refusing every index that is not live.
DriverInstance* LocateLive(const DriverSlot* slot, uint32_t instanceNumber, uint32_t* index) {
    if (slot == nullptr) return nullptr;
    const uint32_t i = slot->tableIndex;
    if (i >= State().liveCount || i >= Capacity()) return nullptr;
    DriverInstance* instance = RecordAt(i);
    WriteInstanceNumber(instance, instanceNumber);
    if (index != nullptr) *index = i;
    return instance;
}

int32_t LocateAndCall(InstanceHandler handler, const DriverSlot* slot, uint32_t instanceNumber) {
    DriverInstance* instance = LocateLive(slot, instanceNumber, nullptr);
    if (instance == nullptr) return -1;
    return Call(handler, instance);
}

// Create: a zero-filled record at position liveCount.
int32_t Create(InstanceHandler handler, DriverSlot* slot, uint32_t instanceNumber) {
    FrameworkState& s = State();
    if (slot == nullptr) return -1;
    if (s.liveCount >= Capacity()) return -1;
    const uint32_t index = s.liveCount;
    slot->tableIndex = index;
    DriverInstance* instance = RecordAt(index);
    std::memset(instance, 0, s.descriptor.recordSize);
    s.movedFrom.reset(index);
    WriteInstanceNumber(instance, instanceNumber);
    const int32_t r = Call(handler, instance);
    if (r >= 0) ++s.liveCount;
    return r;
}

// Close, with the policy for positions that are not live.
int32_t CloseAt(InstanceHandler handler, const DriverSlot* slot, uint32_t instanceNumber) {
    FrameworkState& s = State();
    if (slot == nullptr) return -1;
    const uint32_t index = slot->tableIndex;
    if (index >= Capacity()) return -1;
    if (index >= s.liveCount && s.movedFrom.test(index)) return -1;

    DriverInstance* instance = RecordAt(index);
    WriteInstanceNumber(instance, instanceNumber);
    const int32_t r = Call(handler, instance);
    if (index >= s.liveCount) return r;  // not live: nothing to remove

    // Compaction happens whatever r is.
    --s.liveCount;
    const size_t size = s.descriptor.recordSize;
    for (uint32_t k = index; k < s.liveCount; ++k) {
        std::memcpy(RecordAt(k), RecordAt(k + 1), size);
    }
    if (index < s.liveCount) s.movedFrom.set(s.liveCount);
    return r;
}

}  // namespace

int32_t NoAction(DriverInstance* /*instance*/) { return 0; }

void LibraryLoaded(void* moduleHandle) {
    platform::SetModuleHandle(moduleHandle);
    FrameworkState& s = State();
    s.driver = &ThisDriver();
    s.descriptor = s.driver->descriptor;
    s.liveCount = 0;
    s.context = nullptr;
    s.parameterFile = nullptr;
    s.hostService = nullptr;
    s.sheetIndex = 0;
    s.movedFrom.reset();
    // The result is ignored; helpPath ends up "<dir>\<file>" or the
    // bare file name (or empty when even that does not fit).
    FindInstallDirectory(s.helpPath, kHelpPathSize);
    AppendHelpFile(s.helpPath, kHelpPathSize, s.descriptor.helpFile);
    if (s.driver->tableStorage != nullptr) {
        std::memset(s.driver->tableStorage, 0,
                    static_cast<size_t>(s.descriptor.capacity) * s.descriptor.recordSize);
    }
    s.loaded = true;
}

HostContext* CurrentContext() { return State().context; }
const char* CurrentParameterFile() { return State().parameterFile; }
HostServiceFn CurrentHostService() { return State().hostService; }
const char* HelpPath() { return State().helpPath; }
uint32_t SheetIndex() { return State().sheetIndex; }

uint32_t LiveCount() {
    EnsureLoaded();
    return State().liveCount;
}

const DriverDescriptor& Descriptor() {
    EnsureLoaded();
    return State().descriptor;
}

DriverInstance* InstanceAt(uint32_t index) {
    EnsureLoaded();
    return index < Capacity() ? RecordAt(index) : nullptr;
}

}  // namespace framework

int32_t DriverEntry(uint32_t instanceNumber, uint32_t command, framework::HostContext* context,
                    framework::DriverSlot* slot, const char* parameterFile) {
    using namespace framework;
    EnsureLoaded();
    FrameworkState& s = State();

    // Step 1, for every call, an invalid command code included.
    s.context = context;
    s.parameterFile = parameterFile;
    s.hostService = context != nullptr ? context->HostService : nullptr;

    const DriverHandlers& h = s.driver->handlers;
    switch (command) {
        case Start:
            return LocateAndCall(h.startRun, slot, instanceNumber);
        case Stop:
            return LocateAndCall(h.stopRun, slot, instanceNumber);
        case ClearOutputs:
            return LocateAndCall(h.clearOutputs, slot, instanceNumber);
        case ReadInputs: {
            DriverInstance* instance = LocateLive(slot, instanceNumber, nullptr);
            if (instance == nullptr) return -1;
            const int32_t r = Call(h.preRead, instance);
            if (r < 0) return r;
            return Call(h.readInputs, instance);
        }
        case WriteOutputs:
            return LocateAndCall(h.writeOutputs, slot, instanceNumber);
        case Reserved5:
            return LocateAndCall(h.reserved5, slot, instanceNumber);
        case Reserved6:
            return LocateAndCall(h.reserved6, slot, instanceNumber);
        case CreateDefault:
            return Create(h.createDefault, slot, instanceNumber);
        case SaveParameters: {
            // One batch of writes: one rewrite of the file natively, and -1
            // when the parameter file could not take every write.
            DriverInstance* instance = LocateLive(slot, instanceNumber, nullptr);
            if (instance == nullptr) return -1;
            ParameterWriteBatch batch;
            const int32_t r = Call(h.saveParameters, instance);
            return batch.End() ? r : -1;
        }
        case Configure: {
            uint32_t index = 0;
            DriverInstance* instance = LocateLive(slot, instanceNumber, &index);
            if (instance == nullptr) return -1;
            s.sheetIndex = index;
            return ConfigureInstance(instance, instanceNumber);
        }
        case CreateAndLoad:
            return Create(h.createAndLoad, slot, instanceNumber);
        case Close:
            return CloseAt(h.closeInstance, slot, instanceNumber);
        default:
            return -1;
    }
}
