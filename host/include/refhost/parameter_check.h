// The check of a parameter file for one driver: every use the file holds,
// each setting read back through the driver's settings description, and
// warnings for what will not work as the user probably means. The host's own
// checks apply to every driver (settings that do not read as written, row
// counts beyond what is loaded, a missing required key, two uses on one COM
// port, variables outside the host's tables); the plug-in adds the driver's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "refhost/driver_plugin.h"
#include "refhost/settings_reading.h"

namespace refhost {

struct CheckedUse {
    uint32_t instance = 0;
    int32_t loadResult = 0;  // the driver's CreateAndLoad would answer -1 when negative
    std::vector<SettingReading> readings;
    std::unique_ptr<UseInfo> info;
};

struct CheckResult {
    bool fileExists = false;
    bool sectionFound = false;  // the section holds at least one key
    std::vector<CheckedUse> uses;
    CheckFindings findings;
};

CheckResult CheckParameterFile(const DriverPlugin& plugin, const std::string& path,
                               const HostTables& tables);

// The kinds of warning the host's own checks give, with a line each, for help
// texts (plug-ins document theirs in host/plugins/README.md).
struct CheckKind {
    const char* id;
    const char* meaning;
};
const std::vector<CheckKind>& CheckKinds();

}  // namespace refhost
