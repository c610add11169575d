// corvane's settings in the parameter file, described once: the read table
// and then the write table, 128 rows each, one key a row
// ("corvane_pc32_read_<instance>_<row>", unsigned numbers). Load, save and
// the pages' per-table saves walk it; a program that reads parameter files
// links it without the driver.
#pragma once

#include <cstdint>

#include "framework/settings_table.h"

namespace corvane {

inline constexpr const char* kReadKeyStem = "corvane_pc32_read_";
inline constexpr const char* kWriteKeyStem = "corvane_pc32_write_";

// The groups of the description, in the order they are saved.
enum SettingGroupIndex : uint32_t {
    kReadRequestsGroup,
    kWriteRequestsGroup,
};

const framework::SettingsTable& Settings();

}  // namespace corvane
