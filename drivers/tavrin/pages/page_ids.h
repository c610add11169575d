// tavrin's dialogs, controls and page texts, by number (the templates are in
// dialogs.inc, the texts in strings.inc).
#pragma once

#include <cstdint>

namespace tavrin::pages {

// Dialog templates, in sheet order after the request page.
inline constexpr uint16_t kPortDialog = 101;
inline constexpr uint16_t kRequestDialog = 102;
inline constexpr uint16_t kWatchdogDialog = 103;
inline constexpr uint16_t kInitFrameDialog = 104;
inline constexpr uint16_t kHelpDialog = 106;

// String table.
inline constexpr uint32_t kErrorWordLabelText = 1;  // "2 mots d'erreur : M"
inline constexpr uint32_t kOutOfRangeText = 2;      // "Variables hors zone !"
inline constexpr uint32_t kCannotRestoreText = 3;   // "Impossible de restaurer la configuration"
inline constexpr uint32_t kCaptionText = 4;         // " - Paramétrage TAVRIN"
inline constexpr uint32_t kInitFramesTitle = 5;
inline constexpr uint32_t kPortTitle = 6;
inline constexpr uint32_t kRequestsTitle = 7;
inline constexpr uint32_t kWatchdogsTitle = 8;
inline constexpr uint32_t kSaveRequestsQuestion = 9;
inline constexpr uint32_t kSavePortQuestion = 10;
inline constexpr uint32_t kSaveWatchdogsQuestion = 11;
inline constexpr uint32_t kSaveInitFramesQuestion = 12;
inline constexpr uint32_t kDriverNameText = 14;  // "Driver Tavrin"
inline constexpr uint32_t kHelpTitle = 15;
inline constexpr uint32_t kCaptionSize = 50;

// Buttons of every list page and of the port page.
inline constexpr int kApplyButton = 1001;  // "Appliquer"
inline constexpr int kUndoButton = 1020;   // "Annuler"
inline constexpr int kSaveButton = 1016;   // "Sauver"
inline constexpr int kAddButton = 1014;
inline constexpr int kDeleteButton = 1015;

// Fields of the list pages.
inline constexpr int kSlaveEdit = 1000;
inline constexpr int kFunctionList = 1027;  // drop-down list
inline constexpr int kPeriodEdit = 1004;
inline constexpr int kTimeoutEdit = 1010;
inline constexpr int kFirstVariableEdit = 1005;
inline constexpr int kVariableCountEdit = 1006;
inline constexpr int kRegisterEdit = 1007;  // hexadecimal
inline constexpr int kInputRadio = 1017;    // "Entrée"
inline constexpr int kOutputRadio = 1018;   // "Sortie"
inline constexpr int kWordRadio = 1019;     // "Mot"
inline constexpr int kFrameEdit = 1023;     // hexadecimal
inline constexpr int kRequestList = 1021;
inline constexpr int kWatchdogList = 1022;
inline constexpr int kInitFrameList = 1013;

// Port page.
inline constexpr int kPortList = 1025;
inline constexpr int kSpeedList = 1024;
inline constexpr int kNoParityRadio = 112;
inline constexpr int kOddParityRadio = 113;
inline constexpr int kEvenParityRadio = 114;
inline constexpr int kOneStopRadio = 1011;
inline constexpr int kTwoStopsRadio = 1012;
inline constexpr int kErrorWordLabel = 1003;  // owner-drawn
inline constexpr int kErrorWordEdit = 1008;

// Help/About page.
inline constexpr int kVersionButton = 1029;  // owner-drawn
inline constexpr int kHelpButton = 1028;

}  // namespace tavrin::pages
