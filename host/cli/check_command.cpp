/*
 * Implements the check subcommand. It parses the options with CLI11, finds a driver plug-in by
 * name or library path, and has refhost::CheckParameterFile read the parameter file. It then
 * prints each use's settings, grouped and gathered into rows, followed by that use's warnings,
 * leaving out the ids given with --ignore. PrintUse shows how far a load got: after a required
 * setting that is missing, the later settings are printed as not loaded. It returns 2 when no
 * plug-in matches or the file does not exist, 0 when the plug-in stores no settings or no warning
 * is shown, and 1 when a warning is shown or the file has no use.
 */
#include "check_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "help_text.h"
#include "refhost/parameter_check.h"

namespace hostcli {
namespace {

struct CheckOptions {
    std::string driver;
    std::string params;
    refhost::HostTables tables;
    std::vector<std::string> ignored;
};

// A reading counts as missing only when it has a settings description flagged required and nothing
// stored; a reading with a null setting never counts.
bool RequiredAndAbsent(const refhost::SettingReading& reading) {
    return reading.setting != nullptr && !reading.stored &&
           (reading.setting->flags & framework::kSettingRequired) != 0;
}

// Gives one of three forms. Past a missing required key it gives "name not loaded", with the
// stored text if there is one. A required key that is absent gives "name absent (required)".
// Otherwise it gives the name and the value read back, with an empty value shown as "". The value
// is marked absent, or followed by the stored text when that text differs, e.g. value 9600 stored
// as " 9600" prints `port 9600 (stored " 9600")`.
std::string ReadingText(const refhost::SettingReading& reading, bool loaded) {
    if (!loaded) {
        return reading.name + " not loaded" +
               (reading.stored ? " (stored \"" + reading.storedText + "\")" : std::string());
    }
    if (RequiredAndAbsent(reading)) return reading.name + " absent (required)";
    std::string text = reading.name + " " + (reading.value.empty() ? "\"\"" : reading.value);
    if (!reading.stored) {
        text += " (absent)";
    } else if (reading.storedText != reading.value) {
        text += " (stored \"" + reading.storedText + "\")";
    }
    return text;
}

void PrintUse(const refhost::CheckedUse& use) {
    std::cout << "use " << use.instance << "\n";
    if (use.loadResult < 0) {
        std::cout << "  CreateAndLoad answers -1: the settings after the missing key are not "
                     "loaded\n";
    }
    const framework::SettingGroup* group = nullptr;
    // No row reading carries -2, because negative rows are handled before the comparison, so the
    // first row reading in a group always opens a new "row N:" line.
    int32_t row = -2;
    std::string line;
    const auto flush = [&line] {
        if (!line.empty()) std::cout << line << "\n";
        line.clear();
    };
    bool loaded = true;  // false past a missing required key: the load stops there
    for (const refhost::SettingReading& reading : use.readings) {
        // Worked out before loaded is cleared, so the missing key itself prints as "absent
        // (required)" and only the readings after it print as not loaded. Only a reading outside a
        // row can turn loaded off.
        const bool missing = loaded && RequiredAndAbsent(reading);
        if (reading.group != group) {
            flush();
            group = reading.group;
            row = -2;
            std::cout << "  " << group->name << "\n";
        }
        if (reading.row < 0) {
            flush();
            std::cout << "    " << ReadingText(reading, loaded) << "\n";
            if (missing) loaded = false;
            continue;
        }
        // Readings of the same row join one line with commas. For example, rows 0, 0, 1 give "row
        // 0: a x, b y" and then "row 1: ...". The line is flushed when the row or the group
        // changes, or when a row-less reading comes.
        if (reading.row != row) {
            flush();
            row = reading.row;
            line = "    row " + std::to_string(row) + ":";
        } else {
            line += ",";
        }
        line += " " + ReadingText(reading, loaded);
    }
    flush();
}

bool Ignored(const CheckOptions& o, const std::string& id) {
    return std::find(o.ignored.begin(), o.ignored.end(), id) != o.ignored.end();
}

std::string KindsHelp() {
    std::string text = "Warnings every driver shares:\n";
    // Each id is padded with spaces to 20 columns so that the meanings line up.
    for (const refhost::CheckKind& kind : refhost::CheckKinds()) {
        text += "  " + std::string(kind.id) + std::string(20 - std::string(kind.id).size(), ' ') +
                kind.meaning + "\n";
    }
    return text + "The drivers' own warnings are listed in host/plugins/README.md.\n";
}

}  // namespace

int CheckMain(int argc, char** argv) {
    CheckOptions o;
    CLI::App app{
        "Checks a parameter file for one driver: every use with each setting read back "
        "through the driver's own settings description, and what will not work as "
        "probably meant. Exit status: 0 no warning, 1 warnings, 2 nothing to check.",
        "tervolan-host check"};
    app.add_option("--driver", o.driver,
                   "the driver, by name (" + PluginNames() + ") or by its library's path")
        ->required();
    app.add_option("--params", o.params, "the parameter file")->required();
    app.add_option("--inputs", o.tables.inputs, "input bits of the host")->capture_default_str();
    app.add_option("--outputs", o.tables.outputs, "output bits of the host")->capture_default_str();
    app.add_option("--words", o.tables.words, "16-bit words of the host")->capture_default_str();
    std::string ignoredText;
    // The callback appends every value given, so repeated --ignore options add up in o.ignored.
    app.add_option("--ignore", ignoredText, "a kind of warning not to report (repeatable)")
        ->each([&o](const std::string& id) { o.ignored.push_back(id); })
        ->take_all();
    app.footer(KindsHelp());
    // On --help or a parse error, this returns from CheckMain with CLI11's exit code.
    CLI11_PARSE(app, argc, argv);

    const refhost::DriverPlugin* plugin = refhost::PluginForLibrary(o.driver);
    if (plugin == nullptr) {
        std::cerr << "tervolan-host check: no driver named by " << o.driver
                  << " (known: " << PluginNames() << ")\n";
        return 2;
    }
    const refhost::CheckResult result = refhost::CheckParameterFile(*plugin, o.params, o.tables);
    // The header goes out before the existence test, so a missing file still shows it on stdout,
    // with the error on stderr.
    std::cout << plugin->Name() << ": parameter file " << o.params
              << " (host tables: " << o.tables.inputs << " inputs, " << o.tables.outputs
              << " outputs, " << o.tables.words << " words)\n";
    if (!result.fileExists) {
        std::cerr << "tervolan-host check: " << o.params << " is not a file\n";
        return 2;
    }
    if (plugin->Settings() == nullptr) {
        std::cout << plugin->Name() << " stores nothing in the parameter file: nothing to check\n";
        return 0;
    }
    // A file without any use returns 1, as a warning would. The missing-section note appears only
    // when the section was not found.
    if (result.uses.empty()) {
        std::cout << "no use of " << plugin->Name() << " in the file"
                  << (result.sectionFound ? "" : " (no section [halbrun_drvio])") << "\n";
        return 1;
    }
    size_t shown = 0;
    size_t ignored = 0;
    for (const refhost::CheckedUse& use : result.uses) {
        PrintUse(use);
        // Each use scans all warnings for its own instance. A warning whose instance matches no
        // use is neither shown nor counted as ignored.
        for (const refhost::CheckWarning& warning : result.findings.Warnings()) {
            if (warning.instance != use.instance) continue;
            if (Ignored(o, warning.id)) {
                ++ignored;
                continue;
            }
            ++shown;
            std::cout << "  warning [" << warning.id << "] " << warning.where << ": "
                      << warning.text << "\n";
        }
    }
    std::cout << result.uses.size() << " use" << (result.uses.size() == 1 ? "" : "s") << ", "
              << shown << " warning" << (shown == 1 ? "" : "s");
    if (ignored != 0) std::cout << " (" << ignored << " ignored)";
    std::cout << "\n";
    return shown == 0 ? 0 : 1;
}

}  // namespace hostcli
