/*
 * Turns the raw exchange requests of a loaded corvane record into Request and RefusedRow entries
 * and renders them as text for the host. SettingsOfRecord scans the read table and then the write
 * table row by row. Each row with an invalid function goes to refused, and each row whose function
 * the table knows becomes a request bound to that entry. Called, TooLarge and DataUse then decide
 * whether a request runs and which host variables its data takes. Describe and Name build the
 * lines the plugin shows, using VariableText for single variables and Span for ranges, while
 * StatusMeaning and RowKey give the text of a status word and of a row's settings key.
 */
#include "corvane_use.h"

#include <cstdio>

#include "corvane_settings.h"
#include "framework/settings_table.h"

namespace refhost::corvane_plugin {
namespace {

using ::corvane::FunctionTable;
using ::corvane::TransferUnit;

// Picks singular or plural by count, so 1 gives "word" and 10 gives "words". A unit value outside
// the four cases falls through to "items".
const char* UnitWord(TransferUnit unit, uint32_t count) {
    switch (unit) {
        case TransferUnit::Bit:
            return count == 1 ? "bit" : "bits";
        case TransferUnit::Byte:
            return count == 1 ? "byte" : "bytes";
        case TransferUnit::Word:
            return count == 1 ? "word" : "words";
        case TransferUnit::DoubleWord:
            return count == 1 ? "double word" : "double words";
    }
    return "items";
}

// Writes a data range as first..last: M0100 with count 10 gives M0100..M0109. A single item or an
// unnamed variable stays as one name. A range whose end passes 9999 ends in ".." with no last
// name, as M9995 with count 10 does.
std::string Span(const ::corvane::VariableRef& first, uint64_t count) {
    const std::string text = VariableText(first);
    if (count <= 1 || text == "-----") return text;
    ::corvane::VariableRef last = first;
    // Computed in 64 bits, so a large count cannot wrap before the 9999 test.
    const uint64_t end = first.index + count - 1;
    if (end > 9999) return text + "..";
    last.index = static_cast<uint16_t>(end);
    return text + ".." + VariableText(last);
}

}  // namespace

// Read requests always run. A write request runs only when its data is an output or a word
// variable.
bool Request::Called() const {
    if (!write) return true;
    return fields.data.kind == ::corvane::kOutputVariable ||
           fields.data.kind == ::corvane::kWordVariable;
}

std::string Request::Name() const {
    // function must be set, as it is for every request SettingsOfRecord makes.
    return std::string(write ? "write " : "read ") + std::to_string(row + 1) + " " + function->name;
}

std::string Request::Describe() const {
    const ::corvane::ExchangeRequest& r = fields;
    std::string text = Name() + ": channel " + std::to_string(r.channel);
    // Watchdog writes drop the equipment, count and address. Identity reads keep the equipment but
    // drop the count and address.
    const bool watchdog = write && function->code == ::corvane::kWatchdogCode;
    const bool ident = !write && function->code == ::corvane::kReadIdentCode;
    if (!watchdog) text += ", equipment " + std::to_string(r.equipment);
    if (!watchdog && !ident) {
        text += ", " + std::to_string(r.count) + " " + UnitWord(function->unit, r.count) + " at " +
                std::to_string(r.address);
    }
    // Returns early, so too-large or uncalled requests show no data, trigger or status.
    if (TooLarge()) {
        return text + " (more than the 1024-word exchange buffer: never called)";
    }
    if (!Called()) return text + " (no data variable: never called)";
    VariableUse use;
    // DataUse gives the item count in the data's own unit: bits for inputs and outputs, words for
    // word variables.
    const std::string data = DataUse(&use) ? Span(r.data, use.count) : "-----";
    text += write ? " <- " + data : " -> " + data;
    // Any trigger kind other than none is shown here.
    if (r.trigger.kind != ::corvane::kNoVariable) text += ", while " + VariableText(r.trigger);
    if (r.status.kind == ::corvane::kWordVariable) text += ", status " + VariableText(r.status);
    return text;
}

bool Request::DataUse(VariableUse* use) const {
    // use is complete only on success. The result is false for an uncalled or too-large request,
    // for a data kind that is none of the three, or for a zero count.
    if (!Called() || TooLarge()) return false;
    switch (fields.data.kind) {
        case ::corvane::kInputVariable:
            use->kind = VariableKind::Input;
            use->count = Bits();
            break;
        case ::corvane::kOutputVariable:
            use->kind = VariableKind::Output;
            use->count = Bits();
            break;
        case ::corvane::kWordVariable:
            use->kind = VariableKind::Word;
            use->count = Words();
            break;
        default:
            return false;
    }
    use->first = fields.data.index;
    return use->count != 0;
}

// record must point to a corvane::CorvaneInstance. Rows whose function code FindFunction does not
// find join neither list. Reading the read table first keeps requests in read-then-write row
// order.
CorvaneSettings SettingsOfRecord(const void* record) {
    const auto& r = *static_cast<const ::corvane::CorvaneInstance*>(record);
    CorvaneSettings s;
    s.fromFile = true;
    for (bool write : {false, true}) {
        const ::corvane::ExchangeRequest* rows = write ? r.writeRequests : r.readRequests;
        const FunctionTable table = write ? FunctionTable::Write : FunctionTable::Read;
        for (uint32_t row = 0; row < ::corvane::kRequestsPerTable; ++row) {
            const ::corvane::ExchangeRequest fields = rows[row];
            // Refused rows keep their fields, so RefusalReason can test them later.
            if (fields.function == ::corvane::kInvalidFunction) {
                s.refused.push_back({write, row, fields});
                continue;
            }
            const ::corvane::FunctionEntry* function =
                ::corvane::FindFunction(table, fields.function);
            if (function != nullptr) s.requests.push_back({write, row, fields, function});
        }
    }
    return s;
}

// Names a variable by a kind letter and four zero-padded digits, so word index 100 gives "M0100".
// An unknown kind, or an index above kMaxVariableIndex, gives "-----".
std::string VariableText(const ::corvane::VariableRef& ref) {
    char letter = 0;
    if (ref.kind == ::corvane::kInputVariable) letter = 'I';
    if (ref.kind == ::corvane::kOutputVariable) letter = 'O';
    if (ref.kind == ::corvane::kWordVariable) letter = 'M';
    if (letter == 0 || ref.index > ::corvane::kMaxVariableIndex) return "-----";
    char text[8];
    std::snprintf(text, sizeof text, "%c%04u", letter, static_cast<unsigned>(ref.index));
    return text;
}

// 45 and 47 are card-library statuses. The two named constants are the driver's own values, 65531
// and 65530.
std::string StatusMeaning(uint16_t status) {
    switch (status) {
        case 0:
            return "success";
        case 45:
            return "status 45: the card maker's driver is not loaded (or the card library, or "
                   "this function, is absent)";
        case 47:
            return "status 47: no Applicom interface card";
        case kStatusRequestTooLarge:
            return "needs more than the 1024-word exchange buffer: never called";
        case kStatusCountCut:
            return "the library handed back a count beyond the exchange buffer: data cut to it";
        default:
            return "card-library status " + std::to_string(status);
    }
}

// row is passed to the host's key formatter as an int32 row number, under the read or write stem.
std::string RowKey(bool write, uint32_t instance, uint32_t row) {
    char key[128];
    framework::FormatSettingKey(write ? ::corvane::kWriteKeyStem : ::corvane::kReadKeyStem,
                                instance, static_cast<int32_t>(row), true, key, sizeof key);
    return key;
}

}  // namespace refhost::corvane_plugin
