/*
 * Checks a driver's parameter file against what the driver actually loads and against the host's
 * table sizes, collecting warnings in CheckFindings. CheckParameterFile finds the instances that
 * have keys in the file and loads each one into a SettingsRecord. It then reads every setting's
 * stored text back beside the value the record ended up with and compares the two. Uses whose load
 * succeeds also go through the plugin's own Check and the variable-range check. Once all uses are
 * done, COM ports claimed by more than one loaded use are reported, and CheckKinds lists the
 * warning names with a short meaning for each.
 */
#include "refhost/parameter_check.h"

#include <filesystem>
#include <map>

#include "framework/parameter_file.h"
#include "platform/profile.h"

namespace refhost {
namespace {

using framework::Setting;
using framework::SettingKind;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Only space and tab count as blanks, and an empty text counts as blank.
bool OnlyBlanks(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text != ' ' && *text != '\t') return false;
    }
    return true;
}

// What the number the file holds becomes in a field of width bytes.
void CheckNumber(const SettingReading& reading, uint32_t instance, CheckFindings& findings) {
    const Setting& setting = *reading.setting;
    int32_t number = 0;
    // reading.value is the record's own value formatted back to text. The warning shows what the
    // driver ended up with when the stored text yields no number at all.
    if (!framework::ParseDecimal(reading.storedText.c_str(), &number)) {
        findings.Warn(
            "not-a-number", instance, reading.key,
            Quoted(reading.storedText) + " is not a number: the driver uses " + reading.value);
        return;
    }
    // Blanks, a sign and digits make the number; anything after it is ignored.
    const char* rest = reading.storedText.c_str();
    while (*rest == ' ' || *rest == '\t') ++rest;
    // The skip mirrors how the number is read, so rest points just past it. "12 kg" reads 12 and
    // warns, while "12 " passes because trailing blanks are allowed.
    if (*rest == '+' || *rest == '-') ++rest;
    while (*rest >= '0' && *rest <= '9') ++rest;
    if (!OnlyBlanks(rest)) {
        findings.Warn("not-a-number", instance, reading.key,
                      Quoted(reading.storedText) + ": only the number " + std::to_string(number) +
                          " at its start is read");
    }
    // A number too wide for the setting's width in bytes comes back from the record as a different
    // text, so a mismatch with the parsed decimal means it was cut.
    if (reading.value != std::to_string(number)) {
        findings.Warn("number-cut", instance, reading.key,
                      std::to_string(number) + " does not fit the setting (" +
                          std::to_string(setting.width) + " byte" +
                          (setting.width == 1 ? "" : "s") + "): the driver keeps " + reading.value);
    }
}

// A reading without a setting is a row group's count key. An absent count key is not reported.
void CheckRowCount(const SettingReading& reading, uint32_t instance, CheckFindings& findings) {
    if (!reading.stored) return;
    int32_t count = 0;
    if (!framework::ParseDecimal(reading.storedText.c_str(), &count)) {
        findings.Warn("not-a-number", instance, reading.key,
                      Quoted(reading.storedText) + " is not a number: no row is loaded");
        return;
    }
    // The limit comes from the group's rows. A stored 12 with maxRows 8 warns that only the first
    // 8 are loaded.
    const int32_t limit = reading.group->rows->maxRows;
    if (count < 0) {
        findings.Warn("count-limit", instance, reading.key,
                      "a negative count: no " + std::string(reading.group->name) + " are loaded");
    } else if (count > limit) {
        findings.Warn("count-limit", instance, reading.key,
                      std::to_string(count) + " " + reading.group->name + ": only the first " +
                          std::to_string(limit) + " are loaded");
    }
}

// Settings whose stored text does not give what it says.
void CheckReadings(const CheckedUse& use, CheckFindings& findings) {
    // Readings arrive in table order, in the same order the load went through them. That is why a
    // missing required key ends the loop below.
    for (const SettingReading& reading : use.readings) {
        if (reading.setting == nullptr) {
            CheckRowCount(reading, use.instance, findings);
            continue;
        }
        const Setting& setting = *reading.setting;
        if (!reading.stored) {
            // An absent optional key is skipped without a warning.
            if ((setting.flags & framework::kSettingRequired) != 0) {
                findings.Warn("missing-key", use.instance, reading.key,
                              "the key is required: without it the driver's CreateAndLoad "
                              "answers -1 and the settings after it are not loaded");
                return;  // what follows was not loaded
            }
            continue;
        }
        switch (setting.kind) {
            case SettingKind::Signed:
            case SettingKind::Unsigned:
                CheckNumber(reading, use.instance, findings);
                break;
            case SettingKind::Text:
                // The setting has room for width - 1 characters: width 16 keeps 15. A width of 0
                // is not checked.
                if (setting.width != 0 && reading.storedText.size() > setting.width - 1u) {
                    findings.Warn("text-cut", use.instance, reading.key,
                                  std::to_string(reading.storedText.size()) +
                                      " characters: only the first " +
                                      std::to_string(setting.width - 1u) + " are kept");
                }
                break;
            case SettingKind::HexBytes: {
                // ParseHexBytes must fill exactly width bytes. A shorter or longer list fails and
                // gets the hex-list warning.
                std::vector<uint8_t> bytes(setting.width);
                if (!framework::ParseHexBytes(reading.storedText.c_str(), bytes.data(),
                                              bytes.size())) {
                    findings.Warn("hex-list", use.instance, reading.key,
                                  "not a list of " + std::to_string(setting.width) +
                                      " bytes written \"XX \": read as all zero, and the driver "
                                      "writes zeros back");
                }
                break;
            }
            // These kinds get no check here.
            case SettingKind::Character:
            case SettingKind::Codec:
                break;
        }
    }
}

// A kind outside the switch gives size 0, so every variable of that kind is reported as outside.
uint64_t TableSize(const HostTables& tables, VariableKind kind) {
    switch (kind) {
        case VariableKind::Input:
            return tables.inputs;
        case VariableKind::Output:
            return tables.outputs;
        case VariableKind::Word:
            return tables.words;
    }
    return 0;
}

void CheckVariables(const CheckedUse& use, const HostTables& tables, CheckFindings& findings) {
    for (const VariableUse& variables : use.info->Variables()) {
        const uint64_t size = TableSize(tables, variables.kind);
        // The end is computed in 64 bits so first + count cannot wrap. Inputs with first 30 and
        // count 4 on a 32-input host give end 34 > 32, which is reported as "inputs 30..33".
        const uint64_t end = uint64_t{variables.first} + variables.count;
        if (end <= size) continue;
        const std::string kind = VariableKindName(variables.kind);
        findings.Warn("outside-host-table", use.instance, variables.what,
                      kind + "s " + std::to_string(variables.first) + ".." +
                          std::to_string(end - 1) + ": the host has " + std::to_string(size) + " " +
                          kind + "s; those beyond are neither read nor written");
    }
}

// Uses whose load failed are skipped, since they are never created and open no port. The map
// orders ports ascending, and instances keep the order of uses.
void CheckSharedPorts(const std::vector<CheckedUse>& uses, CheckFindings& findings) {
    std::map<int, std::vector<uint32_t>> byPort;
    for (const CheckedUse& use : uses) {
        if (use.loadResult < 0) continue;
        for (int port : use.info->ComPorts()) byPort[port].push_back(use.instance);
    }
    for (const auto& [port, instances] : byPort) {
        if (instances.size() < 2) continue;
        std::string names;
        for (uint32_t instance : instances) {
            names += (names.empty() ? "" : ", ") + std::to_string(instance);
        }
        // Each instance on a shared port gets its own warning, and each warning names all the
        // instances on that port.
        for (uint32_t instance : instances) {
            findings.Warn("shared-port", instance, "COM" + std::to_string(port),
                          "uses " + names + " all open COM" + std::to_string(port) +
                              ": they share one port, its settings and its traffic");
        }
    }
}

}  // namespace

CheckResult CheckParameterFile(const DriverPlugin& plugin, const std::string& path,
                               const HostTables& tables) {
    CheckResult result;
    std::error_code error;
    // Passing an error_code makes a failed filesystem query yield false instead of throwing.
    result.fileExists = std::filesystem::is_regular_file(path, error);
    result.sectionFound =
        result.fileExists &&
        !platform::ProfileReadKeys(framework::kParameterSection, path.c_str()).empty();
    const framework::SettingsTable* table = plugin.Settings();
    // Without a settings table, or without keys in the parameter section, the result has no uses
    // and no findings.
    if (table == nullptr || !result.sectionFound) return result;

    // FindUses returns instance numbers ascending and without duplicates.
    for (uint32_t instance : FindUses(*table, path)) {
        CheckedUse use;
        use.instance = instance;
        SettingsRecord record(*table);
        use.loadResult = record.Load(path, instance);
        // Readings and use info are taken even when the load failed, so the checks see what the
        // record holds after a partial load.
        use.readings = ReadBack(*table, record.Bytes(), instance, path);
        use.info = plugin.LoadedUse(record.Bytes(), instance);
        CheckReadings(use, result.findings);
        // A use whose load fails is not created: nothing of it runs.
        if (use.loadResult >= 0) {
            plugin.Check(record.Bytes(), instance, tables, result.findings);
            CheckVariables(use, tables, result.findings);
        }
        result.uses.push_back(std::move(use));
    }
    CheckSharedPorts(result.uses, result.findings);
    return result;
}

// The list is built once on first call and shared by every later call.
const std::vector<CheckKind>& CheckKinds() {
    static const std::vector<CheckKind> kinds = {
        {"missing-key", "a required key is absent: CreateAndLoad answers -1"},
        {"not-a-number", "a number setting holds text that is not (only) a number"},
        {"number-cut", "a number too large for its setting: only its low bytes are kept"},
        {"text-cut", "a text longer than its setting holds"},
        {"hex-list", "a byte list that is not exactly its count of \"XX \" groups"},
        {"count-limit", "a row count that is negative or beyond what is loaded"},
        {"shared-port", "two uses open the same COM port"},
        {"outside-host-table", "variables beyond the host's tables (--inputs, --outputs, --words)"},
    };
    return kinds;
}

}  // namespace refhost
