// tavrin, the Modbus RTU master: what its results, error words and settings
// mean to the host.
#include <cstdio>
#include <memory>
#include <utility>

#include "framework/host_abi.h"
#include "refhost/driver_plugin.h"
#include "refhost/system_errors.h"
#include "tavrin_checks.h"
#include "tavrin_settings.h"
#include "tavrin_use.h"

namespace refhost::tavrin_plugin {
namespace {

// Codes in error word N.
std::string ErrorCodeMeaning(uint16_t code) {
    // Maps the code tavrin leaves in error word N. 0xFFFB matches Request::TooLarge, whose limits
    // are kMaxReadRegisters and kMaxWriteRegisters. Any other value reads as not a tavrin code.
    switch (code) {
        case 0:
            return "no failed exchange reported";
        case 0xFFFF:
            return "time-out: no reply within the time-out";
        case 0xFFFE:
            return "wrong slave: the reply came from another slave number";
        case 0xFFFD:
            return "exception: the slave refused the request (its code is on the line)";
        case 0xFFFC:
            return "overflow: more bytes arrived than the reply awaited";
        case 0xFFFB:
            return "request too large: never sent (reads take 47 registers, writes 95)";
        default:
            return "not a code tavrin writes";
    }
}

// Answers the host's questions about one tavrin use from its own copy of the settings, taken from
// a loaded record or from DefaultSettings.
class TavrinUse : public UseInfo {
public:
    explicit TavrinUse(TavrinSettings settings) : s_(std::move(settings)) {}

    // Only a use read from a file claims a port, and only ports 1 to 9; the default's -1 stands
    // for a port chosen at create, which is not known here.
    std::vector<int> ComPorts() const override {
        if (s_.fromFile && s_.port >= 1 && s_.port <= 9) return {s_.port};
        return {};
    }

    std::vector<VariableUse> Variables() const override {
        std::vector<VariableUse> uses;
        // The two error words are listed first and always, even when there is no request.
        uses.push_back({VariableKind::Word, s_.errorWord, 2,
                        "error words " + std::to_string(s_.errorWord) + " (code) and " +
                            std::to_string(s_.errorWord + 1) + " (request position)"});
        // A request that is not sent, too large or has a negative host address adds nothing, since
        // Request::Variables returns false for it.
        for (const Request& request : s_.requests) {
            VariableUse use;
            if (request.Variables(&use)) uses.push_back(std::move(use));
        }
        return uses;
    }

    std::string ResultMeaning(uint32_t command, int32_t result) const override {
        // Without a file the port number is not known, so the messages say "the port".
        const std::string port = s_.fromFile ? PortName(s_.port) : "the port";
        uint32_t code = 0;
        const bool systemError = SystemErrorOfResult(result, &code);
        switch (command) {
            case framework::Start:
                // A positive Start result is the opened COM number; 3 gives "COM3 open".
                if (result > 0) return "COM" + std::to_string(result) + " open";
                if (result == -1) return port + " is not a COM port number (1 to 9)";
                // Other negative results are described as system errors when SystemErrorOfResult
                // recognises them; anything else gets an empty meaning.
                if (systemError) return port + ": " + DescribeSystemError(code);
                return {};
            case framework::Stop:
                // A default use reports nothing for a clean Stop, since it has no port to name.
                if (result == 0) return s_.fromFile ? port + " released" : "";
                if (result == -1) {
                    return port + ": its saved line settings could not be put back; it stays open";
                }
                if (systemError) {
                    return port + " closed, but its saved time-outs could not be put back: " +
                           DescribeSystemError(code);
                }
                return {};
            case framework::CreateAndLoad:
                if (result == 0) return Summary();
                return {};
            case framework::SaveParameters:
                if (result < 0) return "the parameter file could not be written";
                return {};
            case framework::Configure:
                // The sign carries the outcome: 0 is cancelled, a positive value is confirmed, and
                // a negative one means not opened or failed.
                if (result == 0) return "sheet cancelled";
                if (result > 0) return "sheet confirmed";
                return "the sheet did not open (natively: no terminal and no "
                       "--configure-script), or its script failed";
            default:
                return {};
        }
    }

    void Decode(const HostVariables& variables, std::vector<DecodedVariable>& out) const override {
        const uint32_t n = s_.errorWord;
        // Each word is read only when it lies inside the host's words, so an error word at the
        // last index yields its code and no position.
        if (n >= variables.WordCount()) return;
        const uint16_t code = variables.Words()[n];
        // Any nonzero code counts as a failure, including values ErrorCodeMeaning does not know.
        const bool failed = code != 0;
        out.push_back({0, VariableKind::Word, n, code, ErrorCodeMeaning(code), failed});
        if (n + 1 >= variables.WordCount()) return;
        const uint16_t position = variables.Words()[n + 1];
        std::string meaning;
        if (!failed) {
            meaning = "request position (no failure reported)";
        } else if (position < s_.requests.size()) {
            meaning = "failed: request " + std::to_string(position) + ", " +
                      s_.requests[position].Describe();
        } else {
            meaning = "failed: request " + std::to_string(position);
        }
        // Position 0 is ambiguous after a failure, because it is also what an initialisation or
        // watch-dog frame leaves.
        if (failed && position == 0) meaning += " (or an initialisation or watch-dog frame)";
        out.push_back({0, VariableKind::Word, n + 1, position, meaning, failed});
    }

private:
    std::string Summary() const {
        // Eight bytes hold the parity letter and the two digits, as in "N81"; snprintf truncates
        // rather than overruns when the values are wider.
        char line[8];
        std::snprintf(line, sizeof line, "%c%d%d", s_.parity, static_cast<int>(s_.format),
                      static_cast<int>(s_.stop));
        return PortName(s_.port) + " " + std::to_string(s_.speed) + " baud " + line +
               ", error words " + std::to_string(s_.errorWord) + "-" +
               std::to_string(s_.errorWord + 1) + ", " + std::to_string(s_.requests.size()) +
               " requests, " + std::to_string(s_.watchdogs.size()) + " watch-dogs, " +
               std::to_string(s_.initFrames.size()) + " initialisation frames";
    }

    TavrinSettings s_;
};

// Every answer depends only on the record: the instance and host tables are not consulted.
class TavrinPlugin : public DriverPlugin {
public:
    const char* Name() const override { return "tavrin"; }
    uint32_t Capacity() const override { return kCapacity; }
    const framework::SettingsTable* Settings() const override { return &::tavrin::Settings(); }
    std::unique_ptr<UseInfo> DefaultUse(uint32_t /*instance*/) const override {
        return std::make_unique<TavrinUse>(DefaultSettings());
    }
    std::unique_ptr<UseInfo> LoadedUse(const void* record, uint32_t /*instance*/) const override {
        return std::make_unique<TavrinUse>(SettingsOfRecord(record));
    }
    void Check(const void* record, uint32_t instance, const HostTables& /*tables*/,
               CheckFindings& findings) const override {
        CheckTavrinUse(SettingsOfRecord(record), instance, findings);
    }
};

// The registration at namespace scope adds the plugin to the registry during static
// initialisation, so FindPlugin can look it up by name.
const TavrinPlugin kPlugin;
const PluginRegistration kRegistration(kPlugin);

}  // namespace
}  // namespace refhost::tavrin_plugin
