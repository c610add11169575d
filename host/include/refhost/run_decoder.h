// What a run's results and variables mean: the driver's plug-in (when the
// host has one for it) asked about each use, with what the host itself can
// tell (a parameter file or section that is missing, a full instance table,
// a system error code in a result).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "refhost/driver_plugin.h"
#include "refhost/host.h"

namespace refhost {

class RunDecoder {
public:
    // plugin nullptr: no driver knowledge. fromFile: the uses are created
    // with CreateAndLoad from parameterFile (else with CreateDefault).
    RunDecoder(const DriverPlugin* plugin, std::string parameterFile, bool fromFile);

    const DriverPlugin* Plugin() const { return plugin_; }

    // Reads what the host can know of a use before it is created.
    void AddUse(uint32_t instance);
    const UseInfo* Use(uint32_t instance) const;

    // The meaning of a command's result, "" when nothing can be said.
    std::string ResultMeaning(const CallRecord& call, const Host& host) const;
    // The error and status variables of every use, read now.
    std::vector<DecodedVariable> Decode(const HostVariables& variables) const;
    // The variables that the uses' settings take.
    std::vector<VariableUse> VariablesUsed() const;
    // A line for each COM port that two uses or more would open.
    std::vector<std::string> SharedPorts() const;

private:
    struct Known {
        std::unique_ptr<UseInfo> info;
        std::string loadFailure;  // why CreateAndLoad would answer -1, as far as the host sees
    };

    std::string LoadFailure(uint32_t instance) const;

    const DriverPlugin* plugin_;
    std::string parameterFile_;
    bool fromFile_;
    std::map<uint32_t, Known> uses_;
};

}  // namespace refhost
