// sorvik's settings in the parameter file, described once: the general
// settings (ten numbers and the station table) and the module table. Every
// key is written back with its default when the stored value is missing or
// unreadable. Load, save all and the pages' saves of each half walk it.
#pragma once

#include <cstdint>

#include "framework/settings_table.h"

namespace sorvik {

// The groups of the description, in the order they are loaded and saved.
enum SettingGroupIndex : uint32_t {
    kGeneralGroup,  // usewd .. worderr, then confstation
    kModuleGroup,   // confmodule
};

const framework::SettingsTable& Settings();

// The speed codes' labels, in code order (the general page's list).
inline constexpr int32_t kSpeedCodes = 16;
const char* SpeedLabel(int32_t code);  // nullptr outside 0..15

}  // namespace sorvik
