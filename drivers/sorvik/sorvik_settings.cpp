/*
 * Describes sorvik's parameter-file keys as two constant groups over the instance record, so that
 * loading and saving walk one table. Each entry names a key stem, how its text is read, the field
 * it fills and a default. The general group holds ten numbers and the station table, the module
 * group only confmodule; Settings hands out the whole table, and SpeedLabel maps a speed code to
 * its list text.
 */
#include "sorvik_settings.h"

#include "sorvik_instance.h"

namespace sorvik {
namespace {

using framework::Setting;
using framework::SettingKind;

// Every entry carries this flag, so a missing or unreadable key takes its default and the default
// is written back.
constexpr uint8_t kRepaired = framework::kSettingWriteDefaultBack;

// Numbers are written signed for the 32-bit fields and unsigned for the
// 16-bit ones; a 16-bit field keeps the low 16 bits of the number read.
constexpr Setting kGeneralSettings[] = {
    {.stem = "sorvik_pc32_usewd_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, usewd),
     .defaultNumber = 0,
     .flags = kRepaired},
    {.stem = "sorvik_pc32_wd_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, wd),
     .defaultNumber = kDefaultWatchdogMs,
     .flags = kRepaired},
    {.stem = "sorvik_pc32_baud_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, baud),
     .defaultNumber = kDefaultBaud,
     .flags = kRepaired},
    {.stem = "sorvik_pc32_adr_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, adr),
     .defaultNumber = kDefaultAddress,
     .flags = kRepaired},
    {.stem = "sorvik_pc32_nbstation_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, nbstation),
     .defaultNumber = kDefaultStations,
     .flags = kRepaired},
    {.stem = "sorvik_pc32_boolinp_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, boolinp),
     .defaultNumber = 0,
     .flags = kRepaired},
    {.stem = "sorvik_pc32_boolout_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, boolout),
     .defaultNumber = 0,
     .flags = kRepaired},
    {.stem = "sorvik_pc32_wordinp_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, wordinp),
     .defaultNumber = kDefaultFirstAnalogWord,
     .flags = kRepaired},
    {.stem = "sorvik_pc32_wordout_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, wordout),
     .defaultNumber = kDefaultFirstAnalogWord,
     .flags = kRepaired},
    {.stem = "sorvik_pc32_worderr_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, worderr),
     .defaultNumber = kDefaultStatusWord,
     .flags = kRepaired},
    // 32 groups "%.2X " (96 characters); not exactly 32 groups: all zero,
    // and the zero list is written back.
    {.stem = "sorvik_pc32_confstation_",
     .kind = SettingKind::HexBytes,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, confstation),
     .flags = kRepaired},
};

// The module table is a group of its own, so it can be saved without the general settings.
constexpr Setting kModuleSettings[] = {
    {.stem = "sorvik_pc32_confmodule_",
     .kind = SettingKind::HexBytes,
     FRAMEWORK_SETTING_FIELD(SorvikInstance, confmodule),
     .flags = kRepaired},
};

constexpr framework::SettingGroup kGroups[] = {
    {.name = "general settings", .settings = kGeneralSettings},
    {.name = "module table", .settings = kModuleSettings},
};

constexpr framework::SettingsTable kSettings{
    .driver = "sorvik",
    .recordSize = kRecordSize,
    .groups = kGroups,
};

// Indexed by speed code: the default code 3 shows "369 kBd". Shorter labels are space-padded to
// seven characters.
constexpr const char* kSpeedLabels[kSpeedCodes] = {
    "922 kBd", "614 kBd", "461 kBd", "369 kBd", "307 kBd", "263 kBd", "230 kBd", "205 kBd",
    "184 kBd", "154 kBd", " 92 kBd", " 64 kBd", " 38 kBd", " 19 kBd", " 10 kBd", "  7 kBd",
};

}  // namespace

const framework::SettingsTable& Settings() { return kSettings; }

const char* SpeedLabel(int32_t code) {
    // Codes outside 0..15 give nullptr, which callers must check.
    return code >= 0 && code < kSpeedCodes ? kSpeedLabels[code] : nullptr;
}

}  // namespace sorvik
