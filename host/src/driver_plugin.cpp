/*
 * Keeps the list of driver plugins and finds one either by name, ignoring case, or by the file
 * name in a library path. Plugins add themselves through RegisterPlugin, and each lookup returns
 * the first registered plugin whose name matches.
 */
#include "refhost/driver_plugin.h"

#include <cctype>

namespace refhost {
namespace {

// The function-local static is built on first use, so registrations made during other files'
// static initialisation find it ready.
std::vector<const DriverPlugin*>& Registry() {
    static std::vector<const DriverPlugin*> plugins;
    return plugins;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

const char* VariableKindName(VariableKind kind) {
    switch (kind) {
        case VariableKind::Input:
            return "input";
        case VariableKind::Output:
            return "output";
        case VariableKind::Word:
            return "word";
    }
    return "word";
}

void RegisterPlugin(const DriverPlugin& plugin) { Registry().push_back(&plugin); }

std::vector<const DriverPlugin*> Plugins() { return Registry(); }

const DriverPlugin* FindPlugin(std::string_view name) {
    for (const DriverPlugin* plugin : Registry()) {
        if (SameName(plugin->Name(), name)) return plugin;
    }
    return nullptr;
}

// Strips the directories and everything from the first dot onward: "drivers/Tavrin.dll" finds the
// plugin named tavrin.
const DriverPlugin* PluginForLibrary(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const size_t dot = path.find('.');
    return FindPlugin(path.substr(0, dot));
}

}  // namespace refhost
