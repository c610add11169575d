/*
 * Keeps, per instance, what a driver plugin reports about each use, so that a run's call results
 * can be explained and its host variables decoded. AddUse stores a UseInfo built from the
 * parameter file when fromFile_ is set and from the driver's defaults otherwise. With fromFile_
 * set it also stores a text saying why a CreateAndLoad of that instance could fail. ResultMeaning,
 * Decode, VariablesUsed and SharedPorts then only read uses_.
 */
#include "refhost/run_decoder.h"

#include <filesystem>
#include <utility>

#include "framework/parameter_file.h"
#include "platform/profile.h"
#include "refhost/settings_reading.h"
#include "refhost/system_errors.h"

namespace refhost {

RunDecoder::RunDecoder(const DriverPlugin* plugin, std::string parameterFile, bool fromFile)
    : plugin_(plugin), parameterFile_(std::move(parameterFile)), fromFile_(fromFile) {}

// Tries the causes in order: the file is missing, the section is empty, then the first absent
// required key. It returns an empty string when none applies or there is no settings table.
std::string RunDecoder::LoadFailure(uint32_t instance) const {
    std::error_code error;
    if (!std::filesystem::exists(parameterFile_, error)) {
        return "the parameter file " + parameterFile_ + " does not exist";
    }
    if (platform::ProfileReadKeys(framework::kParameterSection, parameterFile_.c_str()).empty()) {
        return "the parameter file has no section [" + std::string(framework::kParameterSection) +
               "] (or it is empty)";
    }
    const framework::SettingsTable* table = plugin_ != nullptr ? plugin_->Settings() : nullptr;
    if (table == nullptr) return {};
    const std::string key = MissingRequiredKey(*table, instance, parameterFile_);
    if (key.empty()) return {};
    const std::vector<uint32_t> uses = FindUses(*table, parameterFile_);
    bool listed = false;
    // listed separates one missing key from an instance number that has no keys in the file at
    // all.
    for (uint32_t use : uses) listed = listed || use == instance;
    return "key " + key + " is missing" +
           (listed ? std::string()
                   : ": the file holds no setting of instance " + std::to_string(instance));
}

// Calling it again for the same instance replaces the earlier entry. The load result is ignored:
// LoadedUse interprets whatever the record holds afterwards.
void RunDecoder::AddUse(uint32_t instance) {
    Known known;
    if (fromFile_) known.loadFailure = LoadFailure(instance);
    if (plugin_ != nullptr) {
        const framework::SettingsTable* table = plugin_->Settings();
        if (fromFile_ && table != nullptr) {
            SettingsRecord record(*table);
            record.Load(parameterFile_, instance);
            known.info = plugin_->LoadedUse(record.Bytes(), instance);
        } else {
            known.info = plugin_->DefaultUse(instance);
        }
    }
    uses_[instance] = std::move(known);
}

const UseInfo* RunDecoder::Use(uint32_t instance) const {
    auto it = uses_.find(instance);
    return it == uses_.end() ? nullptr : it->second.info.get();
}

// Tries the explanations in order: the use's own meaning, then the causes of a failed create, then
// a system error code carried in the result. The first non-empty text wins.
std::string RunDecoder::ResultMeaning(const CallRecord& call, const Host& host) const {
    if (!call.called) return {};
    if (const UseInfo* use = Use(call.instance)) {
        std::string meaning = use->ResultMeaning(call.command, call.result);
        if (!meaning.empty()) return meaning;
    }
    if (IsCreate(call.command) && call.result < 0) {
        // If the host already holds as many uses as the driver's capacity, the failed create is
        // put down to a full table before any load failure is considered.
        if (plugin_ != nullptr && host.Uses().size() >= plugin_->Capacity()) {
            return "the driver's table is full: " + std::string(plugin_->Name()) + " takes " +
                   std::to_string(plugin_->Capacity()) + " use" +
                   (plugin_->Capacity() == 1 ? "" : "s");
        }
        if (call.command == framework::CreateAndLoad) {
            auto it = uses_.find(call.instance);
            if (it != uses_.end() && !it->second.loadFailure.empty()) return it->second.loadFailure;
        }
    }
    uint32_t code = 0;
    if (SystemErrorOfResult(call.result, &code)) return DescribeSystemError(code);
    return {};
}

std::vector<DecodedVariable> RunDecoder::Decode(const HostVariables& variables) const {
    std::vector<DecodedVariable> decoded;
    for (const auto& [instance, known] : uses_) {
        if (known.info == nullptr) continue;
        const size_t before = decoded.size();
        known.info->Decode(variables, decoded);
        // Tags the instance only on the entries this use appended, which are counted from before.
        for (size_t i = before; i < decoded.size(); ++i) decoded[i].instance = instance;
    }
    return decoded;
}

std::vector<VariableUse> RunDecoder::VariablesUsed() const {
    std::vector<VariableUse> used;
    for (const auto& entry : uses_) {
        if (entry.second.info == nullptr) continue;
        for (VariableUse& use : entry.second.info->Variables()) used.push_back(std::move(use));
    }
    return used;
}

// Makes one line for each port that two or more instances set, with the instances joined by " and
// ".
std::vector<std::string> RunDecoder::SharedPorts() const {
    std::map<int, std::vector<uint32_t>> byPort;
    for (const auto& [instance, known] : uses_) {
        if (known.info == nullptr) continue;
        for (int port : known.info->ComPorts()) byPort[port].push_back(instance);
    }
    std::vector<std::string> lines;
    for (const auto& [port, instances] : byPort) {
        if (instances.size() < 2) continue;
        std::string names;
        for (uint32_t instance : instances) {
            names += (names.empty() ? "" : " and ") + std::to_string(instance);
        }
        lines.push_back("COM" + std::to_string(port) + " is set for instances " + names +
                        ": they share the port, its line settings and its traffic");
    }
    return lines;
}

}  // namespace refhost
