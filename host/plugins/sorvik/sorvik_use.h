// A sorvik use as the host sees it: its record as sorvik's settings
// description loaded it (or as CreateDefault makes it), and what it takes of
// the host's variables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "refhost/driver_plugin.h"
#include "sorvik_instance.h"

namespace refhost::sorvik_plugin {

struct SorvikUse {
    bool fromFile = false;
    sorvik::SorvikInstance record{};

    // Modules as the cycle packs them: digital addresses with an input or an
    // output of type 1, analog groups (128 + 4g) whose first address has an
    // input or an output of type 2.
    std::vector<uint32_t> DigitalInputs() const;
    std::vector<uint32_t> DigitalOutputs() const;
    std::vector<uint32_t> AnalogInputGroups() const;
    std::vector<uint32_t> AnalogOutputGroups() const;

    std::vector<VariableUse> Variables() const;
    std::string CardName() const;  // "$300"
    std::string Summary() const;
};

SorvikUse DefaultUse();
SorvikUse UseOfRecord(const void* record);

// The checks of sorvik's own: what its settings check refuses at Start, and
// module tables that the cycle does not read as they seem to say.
void CheckSorvikUse(const SorvikUse& use, uint32_t instance, CheckFindings& findings);

}  // namespace refhost::sorvik_plugin
