// sorvik's dialogs, controls and page texts, by number (the templates are in
// dialogs.inc, the texts in strings.inc).
#pragma once

#include <cstdint>

namespace sorvik::pages {

// Dialog templates.
inline constexpr uint16_t kGeneralDialog = 102;
inline constexpr uint16_t kStationsDialog = 103;
inline constexpr uint16_t kHelpDialog = 104;
inline constexpr uint16_t kModuleDialog = 105;  // modal, opened by the stations page
inline constexpr uint16_t kStatusDialog = 106;

// String table.
inline constexpr uint32_t kStationsTitle = 1;  // " Stations "
inline constexpr uint32_t kGeneralTitle = 2;   // " Réglage général "
inline constexpr uint32_t kHelpTitle = 3;      // " Aide "
inline constexpr uint32_t kCaptionText = 4;    // "Sorvik"
inline constexpr uint32_t kVersionText = 5;    // "Version"
inline constexpr uint32_t kStatusTitle = 14;   // "Status"
inline constexpr uint32_t kCaptionSize = 100;

// Buttons of the general and stations pages.
inline constexpr int kSaveButton = 1012;  // "Sauver"
inline constexpr int kUndoButton = 1013;  // "Annuler"

// General page.
inline constexpr int kStationCountEdit = 1000;
inline constexpr int kSpeedList = 1009;
inline constexpr int kAddressEdit = 1022;  // hexadecimal
inline constexpr int kWatchdogCheck = 1001;
inline constexpr int kWatchdogEdit = 1024;
inline constexpr int kWatchdogUnit = 1025;  // "ms"
inline constexpr int kStatusWordEdit = 1023;
inline constexpr int kFirstInputEdit = 1005;
inline constexpr int kFirstOutputEdit = 1004;
inline constexpr int kFirstAnalogInputEdit = 1006;
inline constexpr int kFirstAnalogOutputEdit = 1007;

// Stations page.
inline constexpr int kDigitalList = 1003;
inline constexpr int kAnalogList = 1002;
inline constexpr int kCaptureButton = 1026;  // "Lire la configuration réelle"

// Module dialog.
inline constexpr int kInputModuleCheck = 1020;
inline constexpr int kOutputModuleCheck = 1017;
inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;

// Status page: the word number and the value of each status word, in word
// order (state, status, parameters 0 to 3).
inline constexpr int kStatusNumberFields[6] = {1034, 1041, 1036, 1037, 1038, 1039};
inline constexpr int kStatusValueFields[6] = {1044, 1043, 1042, 1035, 1033, 1029};

// Help/About page.
inline constexpr int kVersionButton = 1021;  // owner-drawn
inline constexpr int kHelpButton = 1032;

}  // namespace sorvik::pages
