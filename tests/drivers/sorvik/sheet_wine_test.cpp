// sorvik's real configuration sheet under Wine: the test loads sorvik.dio as
// a host does, with a simulated SV-PC card at $300 behind the host's card
// bus, sends Configure, and drives the property sheet from a second thread
// with window messages (texts typed, check boxes and buttons clicked, list
// lines double-clicked, the module dialog answered, the capture confirmed,
// pages switched, OK pressed). It checks what the pages showed, then what the
// instance and the parameter file hold. Each page and the module dialog are
// captured as PNGs when a screenshot folder is given (the wrapper script
// takes the pictures with xwd on the session's display).
//   sorvik_sheet_wine_test.exe <sorvik.dio> [<screenshot folder>]
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/host_abi.h"
#include "refhost/driver_library.h"
#include "refhost/host.h"
#include "sheet_remote.h"
#include "sheet_test_host.h"
#include "svpc/io_space_bus.h"
#include "temp_dir.h"

namespace {

constexpr uint32_t kInstance = 3;
constexpr const char* kCaption = "Sorvik - # 3";

using winesheet::LinesOf;
using winesheet::TextOf;

// What the driving thread saw, checked by the test once the sheet is closed.
struct Seen {
    std::vector<std::string> pageTitles;
    bool cancelDisabled = false, saveDisabledAtFirst = false;
    std::string address, typedAddress;
    int speedCount = 0, speedLine = -2;
    bool watchdogEditEnabled = true, watchdogUnitEnabled = true;
    bool captureEnabled = false;
    std::vector<std::string> digitalLines, analogLines;
    std::string moduleCaption;
    bool moduleInputChecked = true;
    std::string moduleLine;
    std::vector<std::string> statusNumbers, statusValues;
    std::string helpButton, fixedText;
    std::vector<std::string> questions;  // every message box's text, in order
    std::vector<std::string> problems;   // steps that could not be made
};

class SheetDriver : public winesheet::SheetRemote {
public:
    SheetDriver(DWORD sheetThread, Seen& seen)
        : SheetRemote(sheetThread, kCaption, winesheet::ScreenshotFolder(), seen.problems),
          seen_(seen) {}

    // Offline: the general page edited, a capture confirmed, a module set in
    // the module dialog, the module table saved, OK.
    void EditCaptureAndConfirm();
    // Online: the Status page's refresh, then the sheet closed.
    void WatchStatusAndClose();

private:
    bool OpenSheet() {
        if (!WaitForSheet()) return false;
        seen_.pageTitles = PageTitles();
        return true;
    }

    Seen& seen_;
};

void SheetDriver::EditCaptureAndConfirm() {
    if (!OpenSheet()) return;
    Seen& s = seen_;
    // The general page.
    s.cancelDisabled = Eventually([&] { return !IsWindowEnabled(GetDlgItem(Sheet(), IDCANCEL)); });
    s.saveDisabledAtFirst = !IsWindowEnabled(Item(1012));
    s.address = TextOf(Item(1022));
    s.speedCount = static_cast<int>(SendMessageA(Item(1009), LB_GETCOUNT, 0, 0));
    s.speedLine = static_cast<int>(SendMessageA(Item(1009), LB_GETCURSEL, 0, 0));
    Type(1022, "3a0g");
    s.typedAddress = TextOf(Item(1022));
    Type(1022, "300");
    Click(1001);  // the watchdog off
    s.watchdogEditEnabled = IsWindowEnabled(Item(1024)) != FALSE;
    s.watchdogUnitEnabled = IsWindowEnabled(Item(1025)) != FALSE;
    Type(1023, "100");
    Screenshot(Sheet(), "1-general");

    // The stations page: the capture, then module 05 made an input module.
    ShowPage(1);
    s.captureEnabled = IsWindowEnabled(Item(1026)) != FALSE;
    PostMessageA(Item(1026), BM_CLICK, 0, 0);
    AnswerBoxes(80, seen_.questions);  // the capture takes a second or two
    s.digitalLines = LinesOf(Item(1003));
    s.analogLines = LinesOf(Item(1002));
    PostDoubleClick(1003, 5);
    if (HWND dialog = WaitForDialogWith(1020)) {
        s.moduleCaption = TextOf(dialog);
        s.moduleInputChecked = winesheet::Checked(GetDlgItem(dialog, 1020));
        Screenshot(dialog, "5-module");
        SendMessageA(GetDlgItem(dialog, 1020), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    }
    Sleep(300);  // the page has filled its lists again
    s.moduleLine = LinesOf(Item(1003)).at(5);
    Click(1012);  // "Sauver": the module table
    SendMessageA(Item(1003), LB_SETCURSEL, 3, 0);
    Screenshot(Sheet(), "2-stations");

    ShowPage(2);
    s.helpButton = TextOf(Item(1032));
    Screenshot(Sheet(), "4-aide");

    PostMessageA(Sheet(), PSM_PRESSBUTTON, PSBTN_OK, 0);
    AnswerUntilClosed(seen_.questions);
}

void SheetDriver::WatchStatusAndClose() {
    if (!OpenSheet()) return;
    ShowPage(1);
    seen_.captureEnabled = IsWindowEnabled(Item(1026)) != FALSE;
    ShowPage(2);
    Sleep(700);  // two refreshes at least
    for (int id : {1034, 1041, 1036, 1037, 1038, 1039}) {
        seen_.statusNumbers.push_back(TextOf(Item(id)));
    }
    for (int id : {1044, 1043, 1042, 1035, 1033, 1029}) {
        seen_.statusValues.push_back(TextOf(Item(id)));
    }
    Screenshot(Sheet(), "3-status");
    PostMessageA(Sheet(), WM_CLOSE, 0, 0);
    AnswerUntilClosed(seen_.questions);
}

// The hex list of a table of count bytes, zero but for those given.
std::string HexList(size_t count, std::initializer_list<std::pair<size_t, int>> set) {
    std::vector<uint8_t> table(count, 0);
    for (const auto& [m, value] : set) table.at(m) = static_cast<uint8_t>(value);
    std::string text;
    char group[4];
    for (uint8_t b : table) {
        std::snprintf(group, sizeof group, "%.2X ", b);
        text += group;
    }
    return text;
}

class SorvikSheetUnderWine : public winesheet::SheetTestHost {
protected:
    void Open(uint32_t online) {
        svpc::CardSetup setup;
        setup.installed.stations[0] = svpc::kPresentStation;
        setup.installed.stations[1] = svpc::kPresentStation;
        setup.installed.modules[3] = 0x11;
        setup.installed.modules[10] = 0x01;
        for (int m = 128; m < 132; ++m) setup.installed.modules[m] = 0x02;
        setup.installed.baud = 5;
        setup.startMs = 100;
        ASSERT_NE(bus_.AddCard(0x300, setup), nullptr);
        // A module the card does not have: the network starts with it all the same.
        const std::string parameters =
            "[halbrun_drvio]\n"
            "sorvik_pc32_usewd_3=1\n"
            "sorvik_pc32_wd_3=500\n"
            "sorvik_pc32_nbstation_3=2\n"
            "sorvik_pc32_worderr_3=200\n"
            "sorvik_pc32_confstation_3=" +
            HexList(32, {{0, 0xF0}}) +
            "\n"
            "sorvik_pc32_confmodule_3=" +
            HexList(256, {{0x20, 0x01}}) + "\n";
        refhost::HostConfig config;
        config.variables.words = 256;
        config.online = online;
        OpenHost(kInstance, parameters, config, framework::CreateAndLoad, &bus_);
    }
    // The host goes before the card bus it reaches.
    void TearDown() override {
        SheetTestHost::TearDown();
        host_.reset();
    }

    int32_t Configure(void (SheetDriver::*session)(), Seen& seen) {
        return winesheet::ConfigureWhile(*host_, kInstance, [&](DWORD sheetThread) {
            SheetDriver driver(sheetThread, seen);
            (driver.*session)();
        });
    }

    svpc::IoSpaceBus bus_;
};

TEST_F(SorvikSheetUnderWine, CaptureAndModuleDialogReachTheInstanceAndTheFile) {
    Open(0);
    Seen s;
    EXPECT_EQ(Configure(&SheetDriver::EditCaptureAndConfirm, s), 1);
    for (const std::string& problem : s.problems) ADD_FAILURE() << problem;

    using Lines = std::vector<std::string>;
    // Windows-1252, as the sheet's texts are.
    EXPECT_EQ(s.pageTitles, (Lines{" R\xE9glage g\xE9n\xE9ral ", " Stations ", " Aide "}));
    EXPECT_TRUE(s.cancelDisabled);  // Cancel turned into Close
    EXPECT_TRUE(s.saveDisabledAtFirst);
    EXPECT_EQ(s.address, "300");
    EXPECT_EQ(s.typedAddress, "3A0");
    EXPECT_EQ(s.speedCount, 16);
    EXPECT_EQ(s.speedLine, 3);
    EXPECT_FALSE(s.watchdogEditEnabled);
    EXPECT_FALSE(s.watchdogUnitEnabled);
    EXPECT_TRUE(s.captureEnabled);

    ASSERT_EQ(s.digitalLines.size(), 128u);
    EXPECT_EQ(s.digitalLines[3], "03 - I0000 / O0000");
    EXPECT_EQ(s.digitalLines[10], "0A - I0008");
    EXPECT_EQ(s.digitalLines[0x20], "20 - ");
    ASSERT_EQ(s.analogLines.size(), 32u);
    EXPECT_EQ(s.analogLines[0], "80 - I M0210");
    EXPECT_EQ(s.moduleCaption, "Sorvik adresse : 05");
    EXPECT_FALSE(s.moduleInputChecked);
    EXPECT_EQ(s.moduleLine, "05 - I0008");
    EXPECT_EQ(s.helpButton, "Aide");
    // The capture's question, then at OK the general page's (its "Sauver"
    // was never pressed); the stations page saved its table itself.
    EXPECT_EQ(s.questions,
              (Lines{"Capturer la configuration ?", "Sauver le r\xE9glage g\xE9n\xE9ral ?"}));

    const std::string modules = Stored("sorvik_pc32_confmodule_3");
    EXPECT_EQ(modules.substr(0, 32), "00 00 00 11 00 01 00 00 00 00 01");
    EXPECT_EQ(modules.substr(3 * 0x20, 2), "00");
    EXPECT_EQ(modules.substr(3 * 0x80, 12), "02 02 02 02 ");
    EXPECT_EQ(Stored("sorvik_pc32_confstation_3").substr(0, 9), "F0 F0 00 ");
    EXPECT_EQ(Stored("sorvik_pc32_nbstation_3"), "3");
    EXPECT_EQ(Stored("sorvik_pc32_baud_3"), "5");
    EXPECT_EQ(Stored("sorvik_pc32_usewd_3"), "0");
    EXPECT_EQ(Stored("sorvik_pc32_adr_3"), "768");
    EXPECT_EQ(Stored("sorvik_pc32_worderr_3"), "100");
}

TEST_F(SorvikSheetUnderWine, OnlineTheStatusPageRefreshesFromTheWords) {
    Open(1);
    host_->Variables().Words()[200] = 0x0001;
    host_->Variables().Words()[202] = 0xBEEF;
    Seen s;
    Configure(&SheetDriver::WatchStatusAndClose, s);
    for (const std::string& problem : s.problems) ADD_FAILURE() << problem;
    using Lines = std::vector<std::string>;
    EXPECT_EQ(s.pageTitles,
              (Lines{" R\xE9glage g\xE9n\xE9ral ", " Stations ", "Status", " Aide "}));
    EXPECT_FALSE(s.captureEnabled);
    EXPECT_EQ(s.statusNumbers,
              (Lines{"M0200 :", "M0201 :", "M0202 :", "M0203 :", "M0204 :", "M0205 :"}));
    EXPECT_EQ(s.statusValues, (Lines{"0001", "0000", "BEEF", "0000", "0000", "0000"}));
    EXPECT_TRUE(s.questions.empty());
}

}  // namespace

int main(int argc, char** argv) { return winesheet::SheetTestMain(argc, argv); }
