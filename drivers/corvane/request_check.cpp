/*
 * Checks a request against its table's limits with one shared routine. The read and write entry
 * points differ only in the table searched, the channel and equipment maxima, and the kind of bits
 * the data variable may name.
 */
#include "request_check.h"

#include "function_tables.h"

namespace corvane {
namespace {

struct Limits {
    FunctionTable table;
    uint16_t maxChannel;
    uint16_t maxEquipment;
    int16_t dataKind;  // the kind of bits the data may name besides words
};

bool NoneOrWord(int16_t kind) { return kind == kNoVariable || kind == kWordVariable; }

ValidationResult Check(const ExchangeRequest& request, const Limits& limits) {
    if (FindFunction(limits.table, request.function) == nullptr) return kUnknownFunction;
    if (request.channel > limits.maxChannel) return kChannelTooLarge;
    if (request.equipment > limits.maxEquipment) return kEquipmentTooLarge;
    const int16_t dataKind = request.data.kind;
    // Data may be none or a word in both tables, plus input bits for a read request or output bits
    // for a write one, so a write request with data "I0003" is refused.
    if (!NoneOrWord(dataKind) && dataKind != limits.dataKind) return kDataKindRefused;
    if (request.data.index > kMaxVariableIndex) return kDataIndexTooLarge;
    const int16_t triggerKind = request.trigger.kind;
    // In both tables the trigger may be none, a word or output bits, while the status may be only
    // none or a word.
    if (!NoneOrWord(triggerKind) && triggerKind != kOutputVariable) return kTriggerKindRefused;
    if (request.trigger.index > kMaxVariableIndex) return kTriggerIndexTooLarge;
    if (!NoneOrWord(request.status.kind)) return kStatusKindRefused;
    if (request.status.index > kMaxVariableIndex) return kStatusIndexTooLarge;
    return kRequestGood;
}

}  // namespace

ValidationResult CheckReadRequest(const ExchangeRequest& request) {
    return Check(request,
                 {FunctionTable::Read, kMaxReadChannel, kMaxReadEquipment, kInputVariable});
}

ValidationResult CheckWriteRequest(const ExchangeRequest& request) {
    return Check(request,
                 {FunctionTable::Write, kMaxWriteChannel, kMaxWriteEquipment, kOutputVariable});
}

}  // namespace corvane
