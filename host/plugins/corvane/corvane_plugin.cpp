// corvane, the exchange requests over the Applicom card library: what its
// results and its requests' status words mean to the host, the variables its
// requests take, and what in its requests will not work as meant.
#include <memory>
#include <utility>

#include "corvane_settings.h"
#include "corvane_use.h"
#include "framework/host_abi.h"
#include "refhost/driver_plugin.h"
#include "request_check.h"

namespace refhost::corvane_plugin {
namespace {

// Presents one corvane instance's requests to the host: the variables they take, what command
// results and status words mean, and a load summary. It keeps its own copy of the settings.
class CorvaneUse : public UseInfo {
public:
    explicit CorvaneUse(CorvaneSettings settings) : s_(std::move(settings)) {}

    // Lists the data range of each request for which DataUse gives one, in table order. Then, for
    // called requests only, it lists a one-word status and a one-word or one-output trigger. A
    // called request that is too large for the buffer still lists its status and trigger, but its
    // data is left out because DataUse returns false for it.
    std::vector<VariableUse> Variables() const override {
        std::vector<VariableUse> uses;
        for (const Request& request : s_.requests) {
            VariableUse data;
            if (request.DataUse(&data)) {
                data.what = request.Describe();
                uses.push_back(std::move(data));
            }
            if (!request.Called()) continue;
            const auto& status = request.fields.status;
            if (status.kind == ::corvane::kWordVariable) {
                uses.push_back(
                    {VariableKind::Word, status.index, 1, "status word of " + request.Name()});
            }
            const auto& trigger = request.fields.trigger;
            if (trigger.kind == ::corvane::kWordVariable ||
                trigger.kind == ::corvane::kOutputVariable) {
                uses.push_back(
                    {trigger.kind == ::corvane::kWordVariable ? VariableKind::Word
                                                              : VariableKind::Output,
                     trigger.index, 1,
                     "trigger of " + request.Name() + " (beyond the host's table: always set)"});
            }
        }
        return uses;
    }

    // Turns a command's integer result into text. An empty string means there is nothing to add
    // for that command and result.
    std::string ResultMeaning(uint32_t command, int32_t result) const override {
        switch (command) {
            case framework::Start:
                if (result == 0)
                    return "the card library and a card answered: the instance is ready";
                return "the card library or a card did not answer (the message box says which: "
                       "45 no library or driver, 47 no card), or its exitbus failed";
            case framework::ClearOutputs:
                return result == 0 ? "zeros sent through the write requests, card library closed"
                                   : "";
            case framework::CreateAndLoad:
                // Only a use built from a parameter file summarizes its requests. The default use
                // has fromFile false, so it gives an empty text here.
                return result == 0 && s_.fromFile ? Summary() : "";
            case framework::SaveParameters:
                return result < 0 ? "the parameter file could not be written" : "";
            case framework::Configure:
                if (result == 0) return "sheet cancelled";
                if (result > 0) return "sheet confirmed";
                return "the sheet did not open (natively: no terminal and no "
                       "--configure-script), or its script failed";
            default:
                return {};
        }
    }

    // Each request's status word, read with the request it belongs to.
    void Decode(const HostVariables& variables, std::vector<DecodedVariable>& out) const override {
        // Requests whose status word lies past the host's word table are skipped, not read. An
        // entry is flagged whenever its value is nonzero, so any status other than 0 stands out.
        for (const Request& request : s_.requests) {
            const auto& status = request.fields.status;
            if (!request.Called() || status.kind != ::corvane::kWordVariable ||
                status.index >= variables.WordCount()) {
                continue;
            }
            const uint16_t value = variables.Words()[status.index];
            out.push_back({0, VariableKind::Word, status.index, value,
                           request.Name() + ": " + StatusMeaning(value), value != 0});
        }
    }

private:
    // Counts reads as the requests with write false and takes the rest as writes, so 3 reads among
    // 5 requests gives "3 read and 2 write requests". Refused rows are counted from their own
    // list, since they are not among the requests.
    std::string Summary() const {
        size_t reads = 0;
        for (const Request& request : s_.requests) reads += request.write ? 0 : 1;
        std::string text = std::to_string(reads) + " read and " +
                           std::to_string(s_.requests.size() - reads) + " write requests";
        if (!s_.refused.empty()) {
            text += ", " + std::to_string(s_.refused.size()) +
                    " refused (never called; removed at the next save)";
        }
        return text;
    }

    CorvaneSettings s_;
};

// Why the loader refused a row, as far as its fields still tell (the
// function it had is not kept).
std::string RefusalReason(const RefusedRow& refused) {
    ::corvane::ExchangeRequest probe = refused.fields;
    probe.function = 1;  // a code of both tables
    // Runs the table's own check again with a valid function, so the code it returns names a
    // field. A result that matches no field case, success included, falls to the default text.
    const int32_t result =
        refused.write ? ::corvane::CheckWriteRequest(probe) : ::corvane::CheckReadRequest(probe);
    switch (result) {
        case ::corvane::kChannelTooLarge:
            return refused.write ? "channel above 7" : "channel above 31";
        case ::corvane::kEquipmentTooLarge:
            return refused.write ? "equipment above 98" : "equipment above 255";
        case ::corvane::kDataKindRefused:
            return refused.write ? "data neither outputs nor words"
                                 : "data neither inputs nor words";
        case ::corvane::kDataIndexTooLarge:
            return "data index above 9999";
        case ::corvane::kTriggerKindRefused:
            return "trigger neither an output nor a word";
        case ::corvane::kTriggerIndexTooLarge:
            return "trigger index above 9999";
        case ::corvane::kStatusKindRefused:
            return "status not a word";
        case ::corvane::kStatusIndexTooLarge:
            return "status index above 9999";
        default:
            return "a function not in its table, or a value that is not eleven numbers";
    }
}

// Warns once per refused row, then once per request the driver never calls. The too-large test
// comes first, so a write request with no data and an oversize count gets only the count-limit
// warning. Read requests are always called, so they never get no-data.
void CheckUse(const CorvaneSettings& s, uint32_t instance, CheckFindings& findings) {
    // Stored rows are zero-based and shown plus one, so stored row 2 appears as "read 3".
    for (const RefusedRow& refused : s.refused) {
        findings.Warn("refused-request", instance,
                      std::string(refused.write ? "write " : "read ") +
                          std::to_string(refused.row + 1) + " (" +
                          RowKey(refused.write, instance, refused.row) + ")",
                      RefusalReason(refused) +
                          ": the driver never calls it and its next save removes the key");
    }
    for (const Request& request : s.requests) {
        const std::string where =
            request.Name() + " (" + RowKey(request.write, instance, request.row) + ")";
        // 65531 is kStatusRequestTooLarge (0xFFFB) written as a decimal word.
        if (request.TooLarge()) {
            findings.Warn("count-limit", instance, where,
                          std::to_string(request.fields.count) + " items take " +
                              std::to_string(request.Words()) +
                              " buffer words, more than 1024: never called, its status word "
                              "reads 65531");
        } else if (!request.Called()) {
            findings.Warn("no-data", instance, where,
                          "a write request without a data variable is never called");
        }
    }
}

// Registers corvane with the host: its name, instance capacity and settings table. It builds a use
// either from empty settings or from a loaded record.
class CorvanePlugin : public DriverPlugin {
public:
    const char* Name() const override { return "corvane"; }
    uint32_t Capacity() const override { return kCapacity; }
    const framework::SettingsTable* Settings() const override { return &::corvane::Settings(); }
    std::unique_ptr<UseInfo> DefaultUse(uint32_t /*instance*/) const override {
        return std::make_unique<CorvaneUse>(CorvaneSettings{});  // both tables empty
    }
    // record must be a corvane::CorvaneInstance, because SettingsOfRecord casts it to that type.
    std::unique_ptr<UseInfo> LoadedUse(const void* record, uint32_t /*instance*/) const override {
        return std::make_unique<CorvaneUse>(SettingsOfRecord(record));
    }
    void Check(const void* record, uint32_t instance, const HostTables& /*tables*/,
               CheckFindings& findings) const override {
        // The settings are rebuilt from the record on each call. The host tables are not
        // consulted.
        CheckUse(SettingsOfRecord(record), instance, findings);
    }
};

// kPlugin is defined before kRegistration, whose constructor takes it. Within this file they are
// built in that order.
const CorvanePlugin kPlugin;
const PluginRegistration kRegistration(kPlugin);

}  // namespace
}  // namespace refhost::corvane_plugin
