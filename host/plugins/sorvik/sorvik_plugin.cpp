// sorvik, the SV-PC remote-I/O card: what its results and six status words
// mean to the host, the variables its module table takes, and its checks.
#include <cstdio>
#include <memory>
#include <utility>

#include "framework/host_abi.h"
#include "refhost/driver_plugin.h"
#include "sorvik_settings.h"
#include "sorvik_use.h"

namespace refhost::sorvik_plugin {
namespace {

// Only card state 1 means running. 0 reads as stopped, and any other value is shown with its
// number.
std::string StateMeaning(uint16_t state) {
    switch (state) {
        case 1:
            return "network running";
        case 0:
            return "network stopped";
        default:
            return "network not running (card state " + std::to_string(state) + ")";
    }
}

// Prints at least two uppercase hex digits after 0x, and wider values keep all their digits: 10
// gives 0x0A and 0x1234 gives 0x1234.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%.2X", value);
    return text;
}

// Wraps a SorvikUse for the host and answers from the record it holds.
class SorvikUseInfo : public UseInfo {
public:
    explicit SorvikUseInfo(SorvikUse use) : use_(std::move(use)) {}

    std::vector<VariableUse> Variables() const override { return use_.Variables(); }

    std::string ResultMeaning(uint32_t command, int32_t result) const override {
        const std::string card = "the card at " + use_.CardName();
        switch (command) {
            case framework::Start:
                if (result == 0) return "network running on " + card + "; the use exchanges";
                if (result == -1) {
                    return "the network started, but reading its configuration from " + card +
                           " timed out: switched off for this run";
                }
                if (result == -2) {
                    return "switched off for this run: no card answering at " + use_.CardName() +
                           ", a network that never ran, a Yes to an installed-configuration "
                           "question, or a settings check that failed (see the messages)";
                }
                // Start results other than 0, -1 and -2 have no text.
                return {};
            case framework::Stop:
                return result == 0 ? "stop command sent to " + card + " when the use was active"
                                   : "";
            case framework::ClearOutputs:
                return result == 0 ? "outputs of the programmed modules set to 0 (when active)"
                                   : "";
            case framework::ReadInputs:
                if (result == -1) {
                    return "status read timed out: " + card +
                           " did not take the status command within 2 x 2000 ms; inputs kept";
                }
                return {};
            case framework::CreateAndLoad:
                return result == 0 ? use_.Summary() : "";
            case framework::SaveParameters:
                return result < 0 ? "the parameter file could not be written" : "";
            case framework::Configure:
                return result < 0 ? "no configuration sheet was shown" : "";
            default:
                return {};
        }
    }

    // Reads the six status words from worderr on, stopping at the end of the host's word table.
    // For example, worderr 10 with 14 words decodes only words 10 to 13: the state, the message
    // status and parameters 0 and 1. Only a state other than 1 is flagged.
    void Decode(const HostVariables& variables, std::vector<DecodedVariable>& out) const override {
        static const char* const kParameters[] = {"message Parameter 0", "message Parameter 1",
                                                  "message Parameter 2", "message Parameter 3"};
        const uint32_t n = use_.record.worderr;
        const uint32_t count = variables.WordCount();
        // A status word past the table leaves nothing to decode.
        if (n >= count) return;
        const uint16_t state = variables.Words()[n];
        out.push_back(
            {0, VariableKind::Word, n, state, "State: " + StateMeaning(state), state != 1});
        if (n + 1 >= count) return;
        const uint16_t status = variables.Words()[n + 1];
        out.push_back(
            {0, VariableKind::Word, n + 1, status,
             status == 0 ? "Status: no card message taken" : "Status: card message " + Hex(status),
             false});
        for (uint32_t k = 0; k < 4 && n + 2 + k < count; ++k) {
            const uint16_t value = variables.Words()[n + 2 + k];
            out.push_back({0, VariableKind::Word, n + 2 + k, value,
                           std::string(kParameters[k]) + " " + Hex(value), false});
        }
    }

private:
    SorvikUse use_;
};

// Registers sorvik with its name, capacity and settings table. It gives a default use from the
// sorvik defaults or a use copied from a loaded record, and Check runs CheckSorvikUse on that
// copy.
class SorvikPlugin : public DriverPlugin {
public:
    const char* Name() const override { return "sorvik"; }
    uint32_t Capacity() const override { return sorvik::kCapacity; }
    const framework::SettingsTable* Settings() const override { return &::sorvik::Settings(); }
    std::unique_ptr<UseInfo> DefaultUse(uint32_t /*instance*/) const override {
        return std::make_unique<SorvikUseInfo>(sorvik_plugin::DefaultUse());
    }
    std::unique_ptr<UseInfo> LoadedUse(const void* record, uint32_t /*instance*/) const override {
        return std::make_unique<SorvikUseInfo>(UseOfRecord(record));
    }
    void Check(const void* record, uint32_t instance, const HostTables& /*tables*/,
               CheckFindings& findings) const override {
        CheckSorvikUse(UseOfRecord(record), instance, findings);
    }
};

// kPlugin is defined before kRegistration, whose constructor takes it.
const SorvikPlugin kPlugin;
const PluginRegistration kRegistration(kPlugin);

}  // namespace
}  // namespace refhost::sorvik_plugin
