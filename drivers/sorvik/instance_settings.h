// Creation, loading and saving of a sorvik instance: the handlers the
// framework calls for those commands, and the halves of a save that the
// configuration pages make. Keys and their order are those of the
// description in sorvik_settings.h.
#pragma once

#include <cstdint>

#include "framework/driver.h"
#include "sorvik_instance.h"

namespace sorvik {

// Command 0xFFFB: every setting at its default, nothing read or written. 0.
int32_t CreateDefaultInstance(framework::DriverInstance* instance);
// Command 0xFFFE: the settings from the parameter file; a missing or
// unreadable key takes its default, which is written back at once. 0.
int32_t LoadInstance(framework::DriverInstance* instance);
// Command 0xFFFC: general settings, then the module table. 0 (the framework
// answers -1 when the file could not take every write).
int32_t SaveInstance(framework::DriverInstance* instance);

// The pages' saves, each one batch of writes. False when the parameter file
// could not take every write.
bool SaveGeneralSettings(SorvikInstance& instance);  // usewd .. worderr, confstation
bool SaveModuleTable(SorvikInstance& instance);      // confmodule

}  // namespace sorvik
