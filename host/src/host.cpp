/*
 * Runs a loaded driver's entry point one instance and command at a time. Each call receives a
 * HostContext, that instance's DriverSlot and the parameter-file path, each held in a
 * GuardedRecord that is sealed before the call and checked after it. The context's callback
 * pointers lead to static entry functions, which reach the HostVariables and HostServices made
 * current only for the length of the call; callbacks that arrive outside a call are counted as
 * orphans. A create keeps its new slot only on a non-negative result, and Close drops the slot and
 * shifts every higher tableIndex down by one, so live uses are expected to sit at positions
 * 0..n-1. Faults pending at the end of a call are moved into the returned CallRecord.
 */
#include "refhost/host.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

namespace refhost {

using framework::DriverSlot;
using framework::HostContext;

namespace {

// Names each region of HostContext by offset and size for its GuardedRecord; runState is described
// as a single byte.
std::vector<GuardedRecord::Field> ContextFields() {
    return {
        {offsetof(HostContext, inputBase), sizeof(uint32_t), "inputBase"},
        {offsetof(HostContext, outputBase), sizeof(uint32_t), "outputBase"},
        {offsetof(HostContext, hostArea8), sizeof(HostContext::hostArea8), "host area"},
        {offsetof(HostContext, words), sizeof(uint16_t*), "words"},
        {offsetof(HostContext, hostArea24), sizeof(HostContext::hostArea24), "host area"},
        {offsetof(HostContext, tableSizes), sizeof(HostContext::tableSizes), "tableSizes"},
        {offsetof(HostContext, setBit), sizeof(framework::SetBitFn), "setBit"},
        {offsetof(HostContext, setBits8), sizeof(framework::SetBits8Fn), "setBits8"},
        {offsetof(HostContext, getBit), sizeof(framework::GetBitFn), "getBit"},
        {offsetof(HostContext, getBits8), sizeof(framework::GetBits8Fn), "getBits8"},
        {offsetof(HostContext, hostArea68), sizeof(HostContext::hostArea68), "host area"},
        {offsetof(HostContext, HostService), sizeof(framework::HostServiceFn), "HostService"},
        {offsetof(HostContext, hostArea76), sizeof(HostContext::hostArea76), "host area"},
        {offsetof(HostContext, runState), 1, "runState"},
        {offsetof(HostContext, online), sizeof(uint32_t), "online"},
    };
}

// The two regions of DriverSlot: the host's own bytes, filled in NewSlot, and the driver-written
// tableIndex.
std::vector<GuardedRecord::Field> SlotFields() {
    return {
        {offsetof(DriverSlot, hostArea), sizeof(DriverSlot::hostArea), "host area"},
        {offsetof(DriverSlot, tableIndex), sizeof(uint32_t), "tableIndex"},
    };
}

// Recognisable, non-zero content for the host's own bytes.
void FillHostArea(uint8_t* area, size_t size, uint8_t seed) {
    // Byte i is seed + 7*i, truncated to 8 bits. With seed 0x80 this gives 0x80, 0x87, 0x8E and so
    // on, wrapping past 0xFF.
    for (size_t i = 0; i < size; ++i) area[i] = static_cast<uint8_t>(seed + i * 7u);
}

}  // namespace

// Known codes return string literals. Any other code is formatted into a thread-local buffer, so
// that pointer holds only until the next unknown code is named on the same thread. For example,
// 0x2A gives "command 0x2A", and even eight hex digits fit in the 24 bytes.
const char* CommandName(uint32_t command) {
    switch (command) {
        case framework::Start:
            return "Start";
        case framework::Stop:
            return "Stop";
        case framework::ClearOutputs:
            return "ClearOutputs";
        case framework::ReadInputs:
            return "ReadInputs";
        case framework::WriteOutputs:
            return "WriteOutputs";
        case framework::Reserved5:
            return "Reserved5";
        case framework::Reserved6:
            return "Reserved6";
        case framework::CreateDefault:
            return "CreateDefault";
        case framework::SaveParameters:
            return "SaveParameters";
        case framework::Configure:
            return "Configure";
        case framework::CreateAndLoad:
            return "CreateAndLoad";
        case framework::Close:
            return "Close";
        default:
            break;
    }
    static thread_local char text[24];
    std::snprintf(text, sizeof text, "command 0x%X", command);
    return text;
}

// Both create variants take the new-slot path in Call and must not name an instance that is
// already live.
bool IsCreate(uint32_t command) {
    return command == framework::CreateDefault || command == framework::CreateAndLoad;
}

// A MemoryBus is made and owned only when no bus is passed. The path record is sized for the
// string plus its terminating NUL and has no named fields.
Host::Host(DriverLibrary& driver, HostConfig config, CardBus* bus)
    : driver_(driver),
      parameterFile_(std::move(config.parameterFile)),
      ownBus_(bus == nullptr ? std::make_unique<MemoryBus>() : nullptr),
      variables_(config.variables, faults_),
      services_(bus == nullptr ? *ownBus_ : *bus, faults_),
      context_("HostContext", sizeof(HostContext), ContextFields()),
      path_("parameter-file path", parameterFile_.size() + 1, {}),
      orphanBits_(HostVariables::OrphanCalls()),
      orphanServices_(HostServices::OrphanCalls()) {
    HostContext* context = MutableContext();
    // Zeroing first leaves every byte that is not set below at zero.
    std::memset(context, 0, sizeof *context);
    context->inputBase = variables_.InputBase();
    context->outputBase = variables_.OutputBase();
    FillHostArea(context->hostArea8, sizeof context->hostArea8, 0x80);
    context->words = variables_.Words();
    FillHostArea(context->hostArea24, sizeof context->hostArea24, 0x90);
    // HostVariables' constructor throws for counts above its kMaxCount, so these 16-bit casts see
    // only counts that it accepted.
    context->tableSizes[framework::InputBits] = static_cast<uint16_t>(variables_.InputCount());
    context->tableSizes[framework::OutputBits] = static_cast<uint16_t>(variables_.OutputCount());
    context->tableSizes[framework::Words] = static_cast<uint16_t>(variables_.WordCount());
    // These static entries look up the current HostVariables at call time, so the pointers do not
    // tie the context to this object.
    context->setBit = &HostVariables::SetBitEntry;
    context->setBits8 = &HostVariables::SetBits8Entry;
    context->getBit = &HostVariables::GetBitEntry;
    context->getBits8 = &HostVariables::GetBits8Entry;
    FillHostArea(context->hostArea68, sizeof context->hostArea68, 0xA0);
    context->HostService = &HostServices::Entry;
    FillHostArea(context->hostArea76, sizeof context->hostArea76, 0xB0);
    context->runState = framework::kRunStateStopped;
    context->online = config.online;
    // The copy includes the terminating NUL, filling the record exactly.
    std::memcpy(path_.Body(), parameterFile_.c_str(), parameterFile_.size() + 1);
}

HostContext* Host::MutableContext() { return reinterpret_cast<HostContext*>(context_.Body()); }

const HostContext& Host::Context() const {
    return *reinterpret_cast<const HostContext*>(context_.Body());
}

void Host::SetRunState(uint8_t runState) { MutableContext()->runState = runState; }

void Host::SetOnline(uint32_t online) { MutableContext()->online = online; }

// The host area is seeded with the low 8 bits of the instance number. tableIndex starts as
// kUnassignedIndex, and the driver is expected to set it during create.
std::unique_ptr<GuardedRecord> Host::NewSlot(uint32_t instance) {
    auto slot = std::make_unique<GuardedRecord>(
        "DriverSlot of instance " + std::to_string(instance), sizeof(DriverSlot), SlotFields());
    auto* record = reinterpret_cast<DriverSlot*>(slot->Body());
    FillHostArea(record->hostArea, sizeof record->hostArea, static_cast<uint8_t>(instance));
    record->tableIndex = kUnassignedIndex;
    return slot;
}

uint32_t Host::SlotIndex(const GuardedRecord& slot) {
    return reinterpret_cast<const DriverSlot*>(slot.Body())->tableIndex;
}

void Host::SetSlotIndex(GuardedRecord& slot, uint32_t index) {
    reinterpret_cast<DriverSlot*>(slot.Body())->tableIndex = index;
}

std::optional<uint32_t> Host::TableIndex(uint32_t instance) const {
    auto it = slots_.find(instance);
    if (it == slots_.end()) return std::nullopt;
    return SlotIndex(*it->second);
}

const DriverSlot* Host::Slot(uint32_t instance) const {
    auto it = slots_.find(instance);
    return it == slots_.end() ? nullptr : reinterpret_cast<const DriverSlot*>(it->second->Body());
}

// Pairs sort by table index first and instance second. For example, slots {5 at index 1, 2 at
// index 0} give [2, 5].
std::vector<uint32_t> Host::Uses() const {
    std::vector<std::pair<uint32_t, uint32_t>> byIndex;
    for (const auto& [instance, slot] : slots_) byIndex.emplace_back(SlotIndex(*slot), instance);
    std::sort(byIndex.begin(), byIndex.end());
    std::vector<uint32_t> uses;
    for (const auto& entry : byIndex) uses.push_back(entry.second);
    return uses;
}

// Runs after every driver call, while the records are still sealed from Call.
void Host::CheckAfterCall(GuardedRecord& slot, bool create) {
    context_.Check(faults_);
    path_.Check(faults_);
    if (create) {
        // During a create the driver fills in tableIndex, so the check is given that region
        // separately from the rest of the slot.
        slot.Check(faults_, offsetof(DriverSlot, tableIndex), sizeof(uint32_t));
    } else {
        slot.Check(faults_);
    }
    variables_.CheckWordGuards();
    // The orphan counters are process-wide. Comparing them with the values saved here reports only
    // the orphan calls since the previous check, and saving them afterwards stops the same calls
    // from being reported twice.
    const uint64_t bits = HostVariables::OrphanCalls();
    const uint64_t services = HostServices::OrphanCalls();
    if (bits != orphanBits_ || services != orphanServices_) {
        faults_.Add(FaultKind::Orphan,
                    std::to_string(bits - orphanBits_) + " bit function call(s) and " +
                        std::to_string(services - orphanServices_) +
                        " HostService call(s) made outside any DriverEntry call");
        orphanBits_ = bits;
        orphanServices_ = services;
    }
}

// Refusals are checked in order: no driver, a create for a live instance, then a non-create for an
// unknown instance. A refused record returns with called still false and no driver call made.
CallRecord Host::Call(uint32_t instance, uint32_t command) {
    CallRecord record;
    record.instance = instance;
    record.command = command;
    const bool create = IsCreate(command);
    auto found = slots_.find(instance);
    if (!driver_.Ready()) {
        record.hostError = "no driver loaded";
    } else if (create && found != slots_.end()) {
        record.hostError = "instance " + std::to_string(instance) + " is already in use";
    } else if (!create && found == slots_.end()) {
        record.hostError = "no use with instance number " + std::to_string(instance);
    }
    if (!record.hostError.empty()) return record;

    // The new slot stays owned here until the create succeeds, so a negative result frees it on
    // return.
    std::unique_ptr<GuardedRecord> newSlot = create ? NewSlot(instance) : nullptr;
    GuardedRecord& slot = create ? *newSlot : *found->second;
    // The index before the call is what Close uses to decide which remaining uses move down.
    const uint32_t indexBefore = SlotIndex(slot);
    context_.Seal();
    path_.Seal();
    slot.Seal();
    {
        // Both scopes end before CheckAfterCall, so any callback the driver makes after returning
        // is counted as an orphan.
        HostVariables::ScopedCurrent currentVariables(&variables_);
        HostServices::ScopedCurrent currentServices(&services_);
        record.result = driver_.Entry()(instance, command, MutableContext(),
                                        reinterpret_cast<DriverSlot*>(slot.Body()),
                                        reinterpret_cast<const char*>(path_.Body()));
    }
    record.called = true;
    CheckAfterCall(slot, create);
    record.tableIndex = SlotIndex(slot);

    if (create) {
        if (record.result >= 0) {
            // A successful create must append at the end. For example, with two live uses at 0 and
            // 1, the new one must report 2.
            if (record.tableIndex != slots_.size()) {
                faults_.Add(FaultKind::Table,
                            CommandName(command) + std::string(" of instance ") +
                                std::to_string(instance) + " put it at position " +
                                std::to_string(record.tableIndex) + " while " +
                                std::to_string(slots_.size()) + " other use(s) are live");
            }
            slots_.emplace(instance, std::move(newSlot));
        }
    } else if (command == framework::Close) {
        // The slot is removed whatever Close returned. The loop then closes the gap: with uses at
        // 0, 1 and 2, closing index 1 moves the third use to 1, while unassigned slots stay as
        // they are.
        slots_.erase(found);
        for (auto& entry : slots_) {
            const uint32_t index = SlotIndex(*entry.second);
            if (index > indexBefore && index != kUnassignedIndex) {
                SetSlotIndex(*entry.second, index - 1);
            }
        }
    }
    record.faults = faults_.TakePending();
    return record;
}

}  // namespace refhost
