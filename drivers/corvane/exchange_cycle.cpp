/*
 * Runs each instance's exchange requests against the card library once per host cycle. A read or
 * write cycle checks that the instance is ready and the host running, opens the shared bus if
 * needed, and walks its 128 requests in table order. Each request finds its function row, checks
 * its trigger and its size against the 1024-word exchange buffer, moves data between the host and
 * the buffer, makes one library call and writes its status word. Whatever the library leaves in
 * the arguments is stored back into the request, so the next cycle, and any later save, uses those
 * values.
 */
#include "exchange_cycle.h"

#include <algorithm>
#include <cstring>

#include "card_library.h"
#include "exchange_state.h"
#include "framework/host_variables.h"
#include "function_tables.h"

namespace corvane {
namespace {

using framework::HostContext;

enum class WriteMode : uint8_t { Normal, Clearing };

uint32_t TableSize(const HostContext* context, framework::VariableKind kind) {
    return context->tableSizes[kind];
}

// The status word of a request, when it names one that exists.
void ReportStatus(const HostContext* context, const VariableRef& status, uint16_t value) {
    // Statuses go only to word variables; any other kind, kNoVariable included, drops the status.
    if (status.kind == kWordVariable) framework::WriteWord(context, status.index, value);
}

// Bit i is bit i % 16 of word i / 16, least significant first: bit 17 is bit 1 of word 1.
bool BufferBit(const uint16_t* buffer, uint32_t i) {
    return ((buffer[i / 16] >> (i % 16)) & 1u) != 0;
}

void SetBufferBit(uint16_t* buffer, uint32_t i) {
    buffer[i / 16] = static_cast<uint16_t>(buffer[i / 16] | (1u << (i % 16)));
}

// The request's fields, as handed to the library and as it left them.
card::TransferArguments ArgumentsOf(const ExchangeRequest& request) {
    // The library gets a separate copy by address, so a call's changes reach the request only
    // through KeepArguments.
    card::TransferArguments a;
    a.channel = request.channel;
    a.equipment = request.equipment;
    a.count = request.count;
    a.address = request.address;
    return a;
}

// Stores back what the library left, so a changed count or address carries into the next cycle.
void KeepArguments(ExchangeRequest& request, const card::TransferArguments& a) {
    request.channel = a.channel;
    request.equipment = a.equipment;
    request.count = a.count;
    request.address = a.address;
}

// Read data from the buffer into the host: bits (inputs) one at a time in
// increasing order, or words; what lies beyond the host's tables is dropped.
void CopyToHost(const HostContext* context, const VariableRef& data, const uint16_t* buffer,
                uint32_t words, uint32_t bits) {
    const int64_t first = data.index;
    if (data.kind == kInputVariable) {
        const int64_t inputs = TableSize(context, framework::InputBits);
        // Stops at the end of the host's input table: with first 9998, 5 bits and 10000 inputs,
        // only buffer bits 0 and 1 are copied.
        for (uint32_t i = 0; i < bits && first + i < inputs; ++i) {
            framework::SetInputBit(context, first + i, BufferBit(buffer, i));
        }
    } else if (data.kind == kWordVariable) {
        framework::WriteWords(context, first, buffer, words);
    }
}

// Write data from the host into the buffer's first `words` words: outputs
// bit by bit, or words; zeros in clearing mode and for what lies beyond the
// host's tables.
void FillFromHost(const HostContext* context, const VariableRef& data, uint16_t* buffer,
                  uint32_t words, uint32_t bits, WriteMode mode) {
    // Zeroing first makes clearing mode, unset bits and bits beyond the host's outputs all send 0,
    // because SetBufferBit only writes ones.
    std::memset(buffer, 0, words * sizeof(uint16_t));
    if (mode == WriteMode::Clearing) return;
    const int64_t first = data.index;
    if (data.kind == kOutputVariable) {
        const int64_t outputs = TableSize(context, framework::OutputBits);
        for (uint32_t i = 0; i < bits && first + i < outputs; ++i) {
            if (framework::GetOutputBit(context, first + i)) SetBufferBit(buffer, i);
        }
    } else if (data.kind == kWordVariable) {
        framework::ReadWords(context, first, buffer, words);
    }
}

// Empty rows (function 0), rejected rows (-1) and unset triggers are skipped without a call or a
// status.
void RunReadRequest(const HostContext* context, ExchangeRequest& request) {
    const FunctionEntry* function = FindFunction(FunctionTable::Read, request.function);
    if (function == nullptr || !TriggerSet(context, request.trigger)) return;
    // Checked on the configured count before the call: a Bit function with count 16385 needs 1025
    // words and gets kStatusRequestTooLarge.
    if (DataWords(function->unit, request.count) > kExchangeBufferWords) {
        ReportStatus(context, request.status, kStatusRequestTooLarge);
        return;
    }
    uint16_t* buffer = ExchangeBuffer();
    card::TransferArguments arguments = ArgumentsOf(request);
    uint16_t status = card::CallRead(function->code, arguments, buffer);
    KeepArguments(request, arguments);

    // The count as the call left it says how much arrived; never more than
    // the buffer holds.
    uint32_t words = DataWords(function->unit, request.count);
    uint32_t bits = DataBits(function->unit, request.count);
    // A Word read of count 10 that comes back with count 2000 copies 1024 words and reports
    // kStatusCountCut; the same count with a failed call copies nothing and keeps the library's
    // status.
    if (words > kExchangeBufferWords) {
        words = kExchangeBufferWords;
        bits = std::min(bits, kExchangeBufferBits);
        // Data reach the host only after status 0; on failure the host keeps its previous values,
        // but the status is still written.
        if (status == card::kStatusOk) {
            CopyToHost(context, request.data, buffer, words, bits);
            status = kStatusCountCut;
        }
    } else if (status == card::kStatusOk) {
        CopyToHost(context, request.data, buffer, words, bits);
    }
    ReportStatus(context, request.status, status);
}

void RunWriteRequest(const HostContext* context, ExchangeRequest& request, WriteMode mode) {
    const FunctionEntry* function = FindFunction(FunctionTable::Write, request.function);
    if (function == nullptr || !TriggerSet(context, request.trigger)) return;
    // Without a data variable there is nothing to send: no call, no status.
    if (request.data.kind != kOutputVariable && request.data.kind != kWordVariable) return;
    const uint32_t words = DataWords(function->unit, request.count);
    if (words > kExchangeBufferWords) {
        ReportStatus(context, request.status, kStatusRequestTooLarge);
        return;
    }
    uint16_t* buffer = ExchangeBuffer();
    FillFromHost(context, request.data, buffer, words, DataBits(function->unit, request.count),
                 mode);
    card::TransferArguments arguments = ArgumentsOf(request);
    const uint16_t status = card::CallWrite(function->code, arguments, buffer);
    KeepArguments(request, arguments);
    ReportStatus(context, request.status, status);
}

// Any run state other than running stops read and write cycles; clearing cycles test only ready
// and the context.
bool Runs(const CorvaneInstance& record, const HostContext* context) {
    return record.ready != 0 && context != nullptr &&
           context->runState == framework::kRunStateRunning;
}

// If initbus failed, the requests are still called; OpenBusIfClosed tries initbus again only after
// a clearing cycle has set BusState back to Closed.
void WriteAll(CorvaneInstance& record, const HostContext* context, WriteMode mode) {
    OpenBusIfClosed();
    for (ExchangeRequest& request : record.writeRequests) {
        RunWriteRequest(context, request, mode);
    }
}

}  // namespace

bool TriggerSet(const HostContext* context, const VariableRef& trigger) {
    if (context == nullptr) return true;  // no host table holds the variable
    if (trigger.kind == kOutputVariable) {
        // An index past the host's outputs counts as set: with 64 outputs, a trigger on output 70
        // runs every cycle.
        if (trigger.index >= TableSize(context, framework::OutputBits)) return true;
        return framework::GetOutputBit(context, trigger.index);
    }
    if (trigger.kind == kWordVariable) {
        if (trigger.index >= TableSize(context, framework::Words)) return true;
        return framework::ReadWord(context, trigger.index) != 0;
    }
    // Input bits end here too, so an input-bit trigger never holds a request back.
    return true;
}

int32_t ReadCycle(framework::DriverInstance* instance) {
    CorvaneInstance& record = Record(instance);
    const HostContext* context = framework::CurrentContext();
    if (!Runs(record, context)) return 0;
    OpenBusIfClosed();
    for (ExchangeRequest& request : record.readRequests) RunReadRequest(context, request);
    return 0;
}

int32_t WriteCycle(framework::DriverInstance* instance) {
    CorvaneInstance& record = Record(instance);
    const HostContext* context = framework::CurrentContext();
    if (Runs(record, context)) WriteAll(record, context, WriteMode::Normal);
    return 0;
}

int32_t ClearingCycle(framework::DriverInstance* instance) {
    CorvaneInstance& record = Record(instance);
    const HostContext* context = framework::CurrentContext();
    if (record.ready == 0 || context == nullptr) return 0;
    WriteAll(record, context, WriteMode::Clearing);
    // This closes the bus shared by every instance; the next running cycle of any instance opens
    // it again.
    CloseBusAfterClearing();
    return 0;
}

}  // namespace corvane
