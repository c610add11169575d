// What the reference host knows about one driver: a plug-in per driver says
// what its results mean, how its error and status words read, which host
// variables and COM ports a use's settings take, and what in a parameter file
// will not work as the user probably means (the check).
//
// A plug-in reads parameter files only through the driver's own settings
// description (<name>_settings); it never parses the file itself. Plug-ins
// live in host/plugins/, one file each, and register themselves
// (PluginRegistration); see host/plugins/README.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/settings_table.h"
#include "refhost/host_variables.h"

namespace refhost {

enum class VariableKind : uint8_t { Input, Output, Word };
const char* VariableKindName(VariableKind kind);  // "input", "output", "word"

// Host variables that a use's settings take.
struct VariableUse {
    VariableKind kind = VariableKind::Word;
    uint32_t first = 0;
    uint64_t count = 0;
    std::string what;  // "request 2: read holding registers 0..7 of slave 1"
};

// A host variable read with its meaning.
struct DecodedVariable {
    uint32_t instance = 0;
    VariableKind kind = VariableKind::Word;
    uint32_t number = 0;
    uint32_t value = 0;
    std::string meaning;
    bool alarm = false;  // it reports a failure
};

// The sizes of the host's tables, for what a check compares against.
struct HostTables {
    uint32_t inputs = 64;
    uint32_t outputs = 64;
    uint32_t words = 256;
};

// What the host knows of one use of the driver from its settings.
class UseInfo {
public:
    virtual ~UseInfo() = default;
    // COM ports (1..9) the use will open, or may open (grl40 tries two).
    virtual std::vector<int> ComPorts() const { return {}; }
    virtual std::vector<VariableUse> Variables() const { return {}; }
    // The meaning of a command's result, "" when the plug-in has nothing to
    // say beyond what the host can tell.
    virtual std::string ResultMeaning(uint32_t /*command*/, int32_t /*result*/) const { return {}; }
    // The use's error and status variables, read with their meaning.
    virtual void Decode(const HostVariables& /*variables*/,
                        std::vector<DecodedVariable>& /*out*/) const {}
};

// One finding of a check.
struct CheckWarning {
    std::string id;     // kind of problem, e.g. "frame-text" (ids are listed in --help)
    uint32_t instance;  // the use
    std::string where;  // "watch-dog 0 (tavrin_pc32_wdtrame_1_0)"
    std::string text;
};

class CheckFindings {
public:
    void Warn(std::string id, uint32_t instance, std::string where, std::string text) {
        warnings_.push_back({std::move(id), instance, std::move(where), std::move(text)});
    }
    const std::vector<CheckWarning>& Warnings() const { return warnings_; }

private:
    std::vector<CheckWarning> warnings_;
};

class DriverPlugin {
public:
    virtual ~DriverPlugin() = default;
    // The driver's name, as in its library's file name ("tavrin").
    virtual const char* Name() const = 0;
    // Uses the driver accepts at once (its instance table's capacity).
    virtual uint32_t Capacity() const = 0;
    // The driver's settings description; nullptr when it stores nothing.
    virtual const framework::SettingsTable* Settings() const { return nullptr; }
    // A use made by CreateDefault.
    virtual std::unique_ptr<UseInfo> DefaultUse(uint32_t instance) const = 0;
    // A use whose settings were loaded into record through Settings().
    virtual std::unique_ptr<UseInfo> LoadedUse(const void* /*record*/, uint32_t instance) const {
        return DefaultUse(instance);
    }
    // The driver's own checks of a use loaded into record (the host adds the
    // checks every driver shares: settings that do not read as written, two
    // uses on one port, variables outside the host's tables).
    virtual void Check(const void* /*record*/, uint32_t /*instance*/, const HostTables& /*tables*/,
                       CheckFindings& /*findings*/) const {}
};

// The plug-ins linked into the program.
void RegisterPlugin(const DriverPlugin& plugin);
std::vector<const DriverPlugin*> Plugins();
// By name, without regard to case; nullptr when none.
const DriverPlugin* FindPlugin(std::string_view name);
// The plug-in for a driver library, from its file name without the folder and
// the extension ("build/win32/drivers/tavrin/TAVRIN.DIO" -> tavrin).
const DriverPlugin* PluginForLibrary(std::string_view path);

// A plug-in file registers itself with a static object of this type.
struct PluginRegistration {
    explicit PluginRegistration(const DriverPlugin& plugin) { RegisterPlugin(plugin); }
};

}  // namespace refhost
