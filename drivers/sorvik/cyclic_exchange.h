// The exchange of every cycle while an instance is active: the card's state
// and messages into the status words, the input modules into host input bits
// and words, host output bits and words to the output modules, and all
// outputs to zero. Modules are packed onto host variables in increasing
// address order, without gaps; nothing is stored about the mapping.
//
// The input and output functions run inside the host's service call (code
// 6), as the host wants them run. Nothing here allocates, and no host bit
// or word outside the host's tables is ever touched, whatever the settings.
#pragma once

#include <cstdint>

#include "framework/driver.h"

namespace sorvik {

// Command handlers. 0 when inactive.
int32_t StatusRead(framework::DriverInstance* instance);    // preRead: 0, or -1 on a time-out
int32_t ReadInputs(framework::DriverInstance* instance);    // the host's result of code 6
int32_t WriteOutputs(framework::DriverInstance* instance);  // the host's result of code 6
int32_t ClearOutputs(framework::DriverInstance* instance);  // 0

// The functions the host runs through code 6 (always 0).
int32_t TV_CDECL InputFunction(framework::DriverInstance* instance);
int32_t TV_CDECL OutputFunction(framework::DriverInstance* instance);

}  // namespace sorvik
