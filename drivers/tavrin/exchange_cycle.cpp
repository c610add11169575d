#include "exchange_cycle.h"

#include "entry_lists.h"
#include "exchange_guard.h"
#include "frames.h"
#include "platform/clock.h"
#include "port_layer.h"

namespace tavrin {
namespace {

// Due when at least `periode` ms have passed since the last sending; a
// negative period reads as a very long one.
bool Due(uint32_t now, uint32_t lastSent, int32_t periode) {
    return now - lastSent >= static_cast<uint32_t>(periode);
}

// The frame area of the step that runs; steps never overlap.
FrameArea frameArea;

// Every frame waits for the line's silence (port_layer.h): a step that finds
// it not yet over sends nothing, and the same entry is due at the next step.
void SendRaw(TavrinInstance& instance, FrameEntry& entry) {
    if (!LineSilent(instance.port)) return;
    BuildRawFrame(entry, frameArea);
    SendRequest(instance, frameArea.bytes, frameArea.length, frameArea.replyLength, entry.escl,
                entry.timeout, entry.lastSent);
}

// A request beyond the frame limits is never sent: it is reported and passed
// over like a failed exchange, its period counting from now.
void Refuse(TavrinInstance& instance, RequestEntry& entry, uint32_t now,
            const framework::HostContext* context) {
    entry.lastSent = now;
    WriteErrorWords(instance, kErrorTooLarge, context);
    ++instance.requestIndex;
}

// Sends the request just built in the frame area once the line is silent,
// or, when it could not be built (beyond the frame limits), reports and passes
// it over (nothing goes on the line, so that needs no silence).
void SendOrRefuse(TavrinInstance& instance, RequestEntry& entry, bool built, uint32_t now,
                  const framework::HostContext* context) {
    if (!built) {
        Refuse(instance, entry, now, context);
        return;
    }
    if (!LineSilent(instance.port)) return;
    SendRequest(instance, frameArea.bytes, frameArea.length, frameArea.replyLength, entry.numescl,
                entry.timeout, entry.lastSent);
}

// While a reply is awaited a step only looks for it: true when this step is
// spent so, with the receiver's verdict in result (still waiting when the
// entry was deleted meanwhile: the awaited reply is then dropped).
template <class Entry>
bool LookForReply(TavrinInstance& instance, const Entry* entry,
                  const framework::HostContext* context, int32_t& result) {
    if (instance.expectedLength == 0) return false;
    result = kReplyWaiting;
    if (entry == nullptr) {
        instance.expectedLength = 0;
        return true;
    }
    result = ReceiveReply(instance, context);
    return true;
}

void InitFramePass(TavrinInstance& instance, const framework::HostContext* context) {
    FrameEntry* entry = CursorAt(instance.initFrames, instance.initIndex);
    if (int32_t result = kReplyWaiting; LookForReply(instance, entry, context, result)) {
        if (result == kReplyComplete) ++instance.initIndex;
        return;
    }
    if (entry == nullptr) {
        instance.initIndex = 0;
        instance.phase = kPhaseWatchdogs;
        return;
    }
    SendRaw(instance, *entry);
}

void WatchdogPass(TavrinInstance& instance, const framework::HostContext* context, uint32_t now) {
    FrameEntry* entry = CursorAt(instance.watchdogs, instance.watchdogIndex);
    if (int32_t result = kReplyWaiting; LookForReply(instance, entry, context, result)) {
        if (result == kReplyComplete) ++instance.watchdogIndex;
        return;
    }
    for (; entry != nullptr; entry = entry->next) {
        if (Due(now, entry->lastSent, entry->periode)) {
            SendRaw(instance, *entry);
            return;
        }
        ++instance.watchdogIndex;
    }
    instance.watchdogIndex = 0;
    instance.phase = kPhaseReads;
}

bool IsRead(const RequestEntry& entry) { return entry.numfonc == 3 || entry.numfonc == 4; }

void ReadPass(TavrinInstance& instance, const framework::HostContext* context, uint32_t now) {
    RequestEntry* entry = CursorAt(instance.requests, instance.requestIndex);
    if (int32_t result = kReplyWaiting; LookForReply(instance, entry, context, result)) {
        if (result == kReplyComplete) StoreReadReply(instance, *entry, context);
        if (result != kReplyWaiting) ++instance.requestIndex;
        return;
    }
    for (; entry != nullptr; entry = entry->next) {
        if (IsRead(*entry) && Due(now, entry->lastSent, entry->periode)) {
            SendOrRefuse(instance, *entry, BuildReadFrame(*entry, frameArea), now, context);
            return;
        }
        ++instance.requestIndex;
    }
    instance.requestIndex = 0;
    instance.phase = kPhaseWrites;
}

void WritePass(TavrinInstance& instance, const framework::HostContext* context, uint32_t now) {
    RequestEntry* entry = CursorAt(instance.requests, instance.requestIndex);
    if (int32_t result = kReplyWaiting; LookForReply(instance, entry, context, result)) {
        if (result == kReplyComplete) ++instance.requestIndex;
        return;
    }
    for (; entry != nullptr; entry = entry->next) {
        if (entry->numfonc == 16 && Due(now, entry->lastSent, entry->periode)) {
            SendOrRefuse(instance, *entry,
                         BuildWriteFrame(*entry, instance.writeMode, context, frameArea), now,
                         context);
            return;
        }
        ++instance.requestIndex;
    }
    instance.requestIndex = 0;
    instance.phase = kPhaseWatchdogs;
}

int32_t Step(framework::DriverInstance* instance, uint32_t command) {
    ExchangeStep(Record(instance), framework::CurrentContext(), command);
    return 0;
}

}  // namespace

void ExchangeStep(TavrinInstance& instance, const framework::HostContext* context,
                  uint32_t command) {
    if (instance.started == 0) return;
    if (!BeginStep()) return;
    const uint32_t now = platform::TickCount();
    switch (instance.phase) {
        case kPhaseInitFrames:
            InitFramePass(instance, context);
            break;
        case kPhaseWatchdogs:
            WatchdogPass(instance, context, now);
            break;
        case kPhaseReads:
            ReadPass(instance, context, now);
            break;
        case kPhaseWrites:
            if (command == framework::ClearOutputs) instance.writeMode = 1;
            if (command == framework::WriteOutputs) instance.writeMode = 0;
            WritePass(instance, context, now);
            break;
        default:
            break;
    }
    EndStep();
}

int32_t StartExchange(framework::DriverInstance* instance) {
    TavrinInstance& record = Record(instance);
    record.started = 1;
    const int32_t result =
        OpenPort(record.port, record.speed, record.parity, record.format, record.stop, 1);
    record.initIndex = 0;
    record.watchdogIndex = 0;
    record.requestIndex = 0;
    record.expectedLength = 0;
    record.phase = kPhaseInitFrames;
    record.writeMode = 1;
    return result;
}

int32_t StopExchange(framework::DriverInstance* instance) {
    return ClosePort(Record(instance).port);
}

int32_t ClearOutputsStep(framework::DriverInstance* instance) {
    return Step(instance, framework::ClearOutputs);
}

int32_t ReadInputsStep(framework::DriverInstance* instance) {
    return Step(instance, framework::ReadInputs);
}

int32_t WriteOutputsStep(framework::DriverInstance* instance) {
    return Step(instance, framework::WriteOutputs);
}

}  // namespace tavrin
