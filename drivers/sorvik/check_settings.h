// The test of an instance's settings before it is saved from the general
// page or started: nine checks, each with its own message box, all run
// whatever the earlier ones found.
#pragma once

#include "driver_messages.h"
#include "sorvik_instance.h"

namespace sorvik {

// What the general page supplies so that a corrected value shows at once.
struct PageRefresh {
    void (*refresh)(void* page) = nullptr;
    void* page = nullptr;
};

// Host variables the module table takes: 8 bits per digital input or output
// module (addresses 0..127), one word per analog input or output address
// (128..255).
struct ModuleVariables {
    uint32_t digitalInputs = 0;
    uint32_t digitalOutputs = 0;
    uint32_t analogInputs = 0;
    uint32_t analogOutputs = 0;
};
ModuleVariables CountModuleVariables(const SorvikInstance& instance);

// owner: who shows the message boxes (a page, or the active window at
// Start). The station count, the card address and the watchdog
// time are corrected (to 2, $300, 500) when out of range, and refresh, when
// given, runs after each correction. The first numbers of the host
// variables are only tested against the host's tables (everything passes
// while the host's online value is 0). True when no check failed.
bool CheckSettings(MessageOwner& owner, SorvikInstance& instance, const PageRefresh& refresh = {});

}  // namespace sorvik
