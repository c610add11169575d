// tavrin's real configuration sheet under Wine: the test loads tavrin.dio as a
// host does, sends Configure, and drives the property sheet from a second
// thread with window messages (texts set, characters typed, buttons clicked,
// list lines selected, pages switched, questions answered, OK pressed). It
// checks what the pages show, then what the instance and the parameter file
// hold. Each page is captured as a PNG when a screenshot folder is given
// (the wrapper script takes the pictures with xwd on the session's display).
//   tavrin_sheet_wine_test.exe <tavrin.dio> [<screenshot folder>]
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
#include "temp_dir.h"

namespace {

constexpr uint32_t kInstance = 12;
// Texts in this program are Windows-1252, as the sheet's are.
constexpr const char* kCaption = " - Paramétrage TAVRIN - # 12";

using winesheet::LinesOf;
using winesheet::TextOf;

// What the driving thread saw, checked by the test once the sheet is closed.
struct Seen {
    std::vector<std::string> requestLines, requestLinesAfterEdit, requestLinesAfterDelete;
    std::string firstSlave, firstRegister, typedRegister, requestFunction;
    bool wordTypeChecked = false, applyDisabledAtFirst = false, cancelDisabled = false;
    int portLine = -2, speedLine = -2;
    bool noParityChecked = false, oneStopChecked = false, portSaveEnabled = false;
    std::string errorWord;
    std::vector<std::string> watchdogLines, watchdogLinesAfterAdd;
    std::string watchdogFrame, typedFrame;
    std::vector<std::string> initLines;
    std::string initFrame, helpButton;
    bool versionButton = false;
    std::vector<std::string> questions;
    std::vector<std::string> problems;  // steps that could not be made
};

class SheetDriver : public winesheet::SheetRemote {
public:
    SheetDriver(DWORD sheetThread, Seen& seen)
        : SheetRemote(sheetThread, kCaption, winesheet::ScreenshotFolder(), seen.problems),
          seen_(seen) {}

    // The whole session with the sheet: pages, edits, OK, questions.
    void EditAndConfirm();
    // Closes the sheet as Escape or its title bar's close box does.
    void CloseWithoutChanges();

private:
    Seen& seen_;
};

void SheetDriver::EditAndConfirm() {
    if (!WaitForSheet()) return;
    Seen& s = seen_;
    // The request page, first, with the last request current.
    s.requestLines = LinesOf(Item(1021));
    s.applyDisabledAtFirst = !IsWindowEnabled(Item(1001));
    s.cancelDisabled = Eventually([&] { return !IsWindowEnabled(GetDlgItem(Sheet(), IDCANCEL)); });
    SelectLine(1021, 0);
    s.firstSlave = TextOf(Item(1000));
    s.firstRegister = TextOf(Item(1007));
    s.requestFunction = ChoiceText(1027);
    s.wordTypeChecked = Checked(1019);
    Type(1007, "ffG");
    s.typedRegister = TextOf(Item(1007));
    SetText(1000, "21");
    Click(1001);
    s.requestLinesAfterEdit = LinesOf(Item(1021));
    Screenshot("1-requetes");
    SelectLine(1021, 1);
    Click(1015);
    s.requestLinesAfterDelete = LinesOf(Item(1021));

    // The port page: the error word applied, a speed chosen but not applied.
    ShowPage(1);
    s.portLine = SelectedLine(1025);
    s.speedLine = SelectedLine(1024);
    s.noParityChecked = Checked(112);
    s.oneStopChecked = Checked(1011);
    s.errorWord = TextOf(Item(1008));
    SetText(1008, "4");
    Click(1001);
    s.portSaveEnabled = IsWindowEnabled(Item(1016)) != FALSE;
    SelectLine(1024, 3);
    Screenshot("2-port");

    // The watch-dog page: a frame typed and applied, a watch-dog added.
    ShowPage(2);
    s.watchdogLines = LinesOf(Item(1022));
    s.watchdogFrame = TextOf(Item(1023));
    Type(1023, "0a0bz");
    s.typedFrame = TextOf(Item(1023));
    Click(1001);
    Click(1014);
    s.watchdogLinesAfterAdd = LinesOf(Item(1022));
    SelectLine(1022, 0);
    Screenshot("3-watchdog");

    ShowPage(3);
    s.initLines = LinesOf(Item(1013));
    s.initFrame = TextOf(Item(1023));
    Screenshot("4-amorce");

    ShowPage(4);
    s.versionButton = Item(1029) != nullptr && IsWindowVisible(Item(1029));
    s.helpButton = TextOf(Item(1028));
    Screenshot("5-aide");

    PostMessageA(Sheet(), PSM_PRESSBUTTON, PSBTN_OK, 0);
    AnswerUntilClosed(seen_.questions);
}

void SheetDriver::CloseWithoutChanges() {
    if (!WaitForSheet()) return;
    ShowPage(1);
    PostMessageA(Sheet(), WM_CLOSE, 0, 0);
    AnswerUntilClosed(seen_.questions);
}

class TavrinSheetUnderWine : public winesheet::SheetTestHost {
protected:
    void SetUp() override {
        refhost::HostConfig config;
        config.variables.words = 16;
        OpenHost(kInstance, R"([halbrun_drvio]
tavrin_pc32_port_12=0
tavrin_pc32_speed_12=9600
tavrin_pc32_parity_12=N
tavrin_pc32_format_12=8
tavrin_pc32_stop_12=1
halbrun_word_12=2
tavrin_pc32_nbrequete_12=2
tavrin_pc32_numescl_12_0=1
tavrin_pc32_numfonc_12_0=3
tavrin_pc32_varexe_12_0=0
tavrin_pc32_typevarexe_12_0=4
tavrin_pc32_varescl_12_0=100
tavrin_pc32_nbvar_12_0=4
tavrin_pc32_periode_12_0=100
tavrin_pc32_timeout_12_0=200
tavrin_pc32_numescl_12_1=2
tavrin_pc32_numfonc_12_1=16
tavrin_pc32_varexe_12_1=4
tavrin_pc32_typevarexe_12_1=4
tavrin_pc32_varescl_12_1=200
tavrin_pc32_nbvar_12_1=2
tavrin_pc32_periode_12_1=0
tavrin_pc32_timeout_12_1=200
tavrin_pc32_nbwd_12=1
tavrin_pc32_wdescl_12_0=5
tavrin_pc32_wdfonc_12_0=6
tavrin_pc32_wdperiode_12_0=1000
tavrin_pc32_wdtimeout_12_0=100
tavrin_pc32_wdtrame_12_0=00010002
tavrin_pc32_nbamorce_12=1
tavrin_pc32_amorceescl_12_0=7
tavrin_pc32_amorcefonc_12_0=16
tavrin_pc32_amorcetimeout_12_0=300
tavrin_pc32_amorcetrame_12_0=000A00010200FF
)",
                 config, framework::CreateAndLoad);
    }

    // Configure from this thread while session drives the sheet from another.
    int32_t Configure(void (SheetDriver::*session)(), Seen& seen) {
        return winesheet::ConfigureWhile(*host_, kInstance, [&](DWORD sheetThread) {
            SheetDriver driver(sheetThread, seen);
            (driver.*session)();
        });
    }
};

TEST_F(TavrinSheetUnderWine, EditsInEveryPageReachTheInstanceAndTheFile) {
    Seen s;
    EXPECT_EQ(Configure(&SheetDriver::EditAndConfirm, s), 1);
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();

    using Lines = std::vector<std::string>;
    EXPECT_EQ(s.requestLines, (Lines{"Esclave N° 001 Fonction 03", "Esclave N° 002 Fonction 16"}));
    EXPECT_TRUE(s.applyDisabledAtFirst);
    EXPECT_TRUE(s.cancelDisabled);  // Cancel turned into Close
    EXPECT_EQ(s.firstSlave, "1");
    EXPECT_EQ(s.firstRegister, "64");
    EXPECT_EQ(s.requestFunction, "3");
    EXPECT_TRUE(s.wordTypeChecked);
    EXPECT_EQ(s.typedRegister, "FF");
    EXPECT_EQ(s.requestLinesAfterEdit,
              (Lines{"Esclave N° 021 Fonction 03", "Esclave N° 002 Fonction 16"}));
    EXPECT_EQ(s.requestLinesAfterDelete, (Lines{"Esclave N° 021 Fonction 03"}));

    EXPECT_EQ(s.portLine, 0);   // "Aucun"
    EXPECT_EQ(s.speedLine, 2);  // 9600
    EXPECT_TRUE(s.noParityChecked);
    EXPECT_TRUE(s.oneStopChecked);
    EXPECT_EQ(s.errorWord, "2");
    EXPECT_TRUE(s.portSaveEnabled);

    EXPECT_EQ(s.watchdogLines, (Lines{"Esclave N° 005 Fonction 06"}));
    EXPECT_EQ(s.watchdogFrame, "00010002");
    EXPECT_EQ(s.typedFrame, "0A0B");
    EXPECT_EQ(s.watchdogLinesAfterAdd,
              (Lines{"Esclave N° 005 Fonction 06", "Esclave N° 000 Fonction 00"}));
    EXPECT_EQ(s.initLines, (Lines{"Esclave N° 007 Fonction 16"}));
    EXPECT_EQ(s.initFrame, "000A00010200FF");
    EXPECT_TRUE(s.versionButton);
    EXPECT_EQ(s.helpButton, "Aide");

    // OK: each page with something applied asks to save its part.
    EXPECT_EQ(s.questions,
              (Lines{"Sauver la liste des requetes ?", "Sauver la configuration du port ?",
                     "Sauver la liste des watch-dogs ?"}));
    EXPECT_EQ(Stored("tavrin_pc32_nbrequete_12"), "1");
    EXPECT_EQ(Stored("tavrin_pc32_numescl_12_0"), "21");
    EXPECT_EQ(Stored("tavrin_pc32_varescl_12_0"), "255");
    EXPECT_EQ(Stored("halbrun_word_12"), "4");
    EXPECT_EQ(Stored("tavrin_pc32_speed_12"), "19200");  // confirmed with the sheet
    EXPECT_EQ(Stored("tavrin_pc32_nbwd_12"), "2");
    EXPECT_EQ(Stored("tavrin_pc32_wdtrame_12_0"), "0A0B");

    // The live instance holds the same: saved by the host from it.
    testsupport::WriteText(ini_, "");
    ASSERT_EQ(host_->Call(kInstance, framework::SaveParameters).result, 0);
    EXPECT_EQ(Stored("tavrin_pc32_nbrequete_12"), "1");
    EXPECT_EQ(Stored("tavrin_pc32_numescl_12_0"), "21");
    EXPECT_EQ(Stored("tavrin_pc32_numfonc_12_0"), "3");
    EXPECT_EQ(Stored("halbrun_word_12"), "4");
    EXPECT_EQ(Stored("tavrin_pc32_speed_12"), "19200");
    EXPECT_EQ(Stored("tavrin_pc32_nbwd_12"), "2");
    EXPECT_EQ(Stored("tavrin_pc32_wdtrame_12_0"), "0A0B");
    EXPECT_EQ(Stored("tavrin_pc32_nbamorce_12"), "1");
}

TEST_F(TavrinSheetUnderWine, ClosedWithoutChangesAnswersZero) {
    Seen s;
    EXPECT_EQ(Configure(&SheetDriver::CloseWithoutChanges, s), 0);
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    EXPECT_TRUE(s.questions.empty());
    testsupport::WriteText(ini_, "");
    ASSERT_EQ(host_->Call(kInstance, framework::SaveParameters).result, 0);
    EXPECT_EQ(Stored("tavrin_pc32_nbrequete_12"), "2");
    EXPECT_EQ(Stored("tavrin_pc32_numescl_12_1"), "2");
}

}  // namespace

int main(int argc, char** argv) { return winesheet::SheetTestMain(argc, argv); }
