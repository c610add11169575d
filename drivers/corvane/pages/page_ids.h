// corvane's dialogs, controls and page texts, by number (the templates are in
// dialogs.inc, the texts in strings.inc).
#pragma once

#include <cstdint>

namespace corvane::pages {

// Dialog templates: the two list pages, the Help/About page, the two
// request dialogs.
inline constexpr uint16_t kReadPageDialog = 100;
inline constexpr uint16_t kWritePageDialog = 101;
inline constexpr uint16_t kAboutDialog = 102;
inline constexpr uint16_t kReadRequestDialog = 108;
inline constexpr uint16_t kWriteRequestDialog = 109;

// String table.
inline constexpr uint32_t kReadPageTitle = 2040;   // "Requêtes de lecture"
inline constexpr uint32_t kWritePageTitle = 2050;  // "Requêtes d'écriture"
inline constexpr uint32_t kAboutTitle = 2060;
inline constexpr uint32_t kCaptionText = 2070;  // "Driver CORVANE pour TERVOLAN V6"
inline constexpr uint32_t kCaptionSize = 100;
inline constexpr uint32_t kVersionText = 2080;        // "Version"
inline constexpr uint32_t kHeaderText = 2091;         // the list's header line
inline constexpr uint32_t kEmptyFunctionText = 2092;  // "(vide)"
inline constexpr uint32_t kUnknownFunctionText = 2093;
inline constexpr uint32_t kChannelTooLargeText = 2094;
inline constexpr uint32_t kEquipmentTooLargeText = 2095;
inline constexpr uint32_t kDataVariableText = 2096;
inline constexpr uint32_t kStatusVariableText = 2097;
inline constexpr uint32_t kTriggerVariableText = 2098;
inline constexpr uint32_t kNotStoppedText = 2099;  // the executor must be stopped

// The list pages.
inline constexpr int kReadList = 103;
inline constexpr int kWriteList = 107;
inline constexpr int kHeaderLine = 1055;
inline constexpr int kReadEditButton = 105;    // "Modifier"
inline constexpr int kWriteEditButton = 1065;  // "Modifier"

// The request dialogs.
inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;
inline constexpr int kReadFunctionList = 1056;   // drop-down list
inline constexpr int kWriteFunctionList = 1072;  // drop-down list
inline constexpr int kAddressEdit = 1057;
inline constexpr int kChannelEdit = 1058;
inline constexpr int kEquipmentEdit = 1059;
inline constexpr int kCountEdit = 1060;
inline constexpr int kDataEdit = 1061;
inline constexpr int kStatusEdit = 1062;
inline constexpr int kTriggerEdit = 1063;

// Help/About page.
inline constexpr int kVersionButton = 111;  // owner-drawn
inline constexpr int kHelpButton = 112;     // never visible

}  // namespace corvane::pages
