// tavrin's settings in the parameter file, described once: the port settings
// of the instance, then its three lists (a count key and per-row keys each).
// Load, save and the per-part saves of the configuration pages walk it.
#pragma once

#include <cstdint>

#include "framework/settings_table.h"

namespace tavrin {

// Most entries read into one list from a parameter file. The file is editable
// by hand; a count above this bound is cut to it (a negative count reads as 0)
// so that a damaged count neither hangs the host nor exhausts its memory.
inline constexpr int32_t kMaxLoadedEntries = 1000;

// The groups of the description, in the order they are saved.
enum SettingGroupIndex : uint32_t {
    kPortSettingsGroup,
    kRequestsGroup,
    kWatchdogsGroup,
    kInitFramesGroup,
};

const framework::SettingsTable& Settings();

}  // namespace tavrin
