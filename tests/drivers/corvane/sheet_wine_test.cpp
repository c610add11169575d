// corvane's real configuration sheet under Wine: the test loads corvane.dio as
// a host does, sends Configure, and drives the property sheet and its request
// dialogs from a second thread with window messages (lines selected and
// double-clicked, "Modifier" clicked, fields set, a refused OK answered, OK
// and Cancel, pages switched, the sheet confirmed). It checks what the pages
// and dialogs show, then what the instance and the parameter file hold. Each
// page and dialog is captured as a PNG when a screenshot folder is given
// (the wrapper takes the pictures with xwd on the session's display).
//   corvane_sheet_wine_test.exe <corvane.dio> [<screenshot folder>]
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
constexpr const char* kCaption = "Driver CORVANE pour TERVOLAN V6 - # 12";
constexpr const char* kReadDialogCaption = "Requête de lecture";
constexpr const char* kWriteDialogCaption = "Requête d'écriture";
// The caption of the driver's message boxes.
constexpr const char* kBoxCaption = "Driver CORVANE pour TERVOLAN V6";

using winesheet::LinesOf;
using winesheet::TextOf;

std::vector<std::string> ChoicesOf(HWND box) {
    std::vector<std::string> choices;
    const LRESULT count = SendMessageA(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[64] = {};
        SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        choices.emplace_back(text);
    }
    return choices;
}

// What the driving thread saw, checked by the test once the sheet is closed.
struct Seen {
    std::vector<std::string> readLines, readLinesAfterEdit, writeLines;
    std::string header;
    bool listFixed = false, headerFixed = false;
    bool editDisabledAtFirst = false, editEnabledOnSelection = false;
    std::string dialogCaption;
    std::vector<std::string> readFunctions, writeFunctions;
    int readFunction = -2, writeFunction = -2;
    std::vector<std::string> fields;  // channel, equipment, address, count, data, status, trigger
    std::vector<std::string> boxes;   // texts of the message boxes answered
    bool refusedDialogStayedOpen = false;
    bool versionShown = false, helpShown = true;
    std::vector<std::string> problems;  // steps that could not be made
};

class SheetDriver : public winesheet::SheetRemote {
public:
    SheetDriver(DWORD sheetThread, Seen& seen)
        : SheetRemote(sheetThread, kCaption, winesheet::ScreenshotFolder(), seen.problems),
          seen_(seen) {}

    // The whole session: a read request edited in its dialog (one OK
    // refused first), a write request's dialog cancelled, every page and
    // dialog photographed, the sheet confirmed.
    void EditAndConfirm();

private:
    // A click that opens or ends a modal dialog is posted: the sheet's thread
    // stays in the dialog until it ends.
    static void PostClick(HWND window, int id) {
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    }
    void ReadDialog();
    void WriteDialog();

    Seen& seen_;
};

// Request 2 of the read table through "Modifier": a data variable refused,
// then accepted.
void SheetDriver::ReadDialog() {
    HWND dialog = WaitForWindow(kReadDialogCaption);
    if (dialog == nullptr) return;
    seen_.dialogCaption = TextOf(dialog);
    seen_.readFunctions = ChoicesOf(GetDlgItem(dialog, 1056));
    seen_.readFunction = static_cast<int>(SendDlgItemMessageA(dialog, 1056, CB_GETCURSEL, 0, 0));
    for (int id : {1058, 1059, 1057, 1060, 1061, 1062, 1063}) {
        seen_.fields.push_back(TextOf(GetDlgItem(dialog, id)));
    }
    Screenshot(dialog, "4-requete-lecture");
    SendDlgItemMessageA(dialog, 1056, CB_SETCURSEL, 13, 0);  // readwordbcd
    SetDlgItemTextA(dialog, 1058, "3");
    SetDlgItemTextA(dialog, 1057, "4000");
    SetDlgItemTextA(dialog, 1061, "O0003");
    SetDlgItemTextA(dialog, 1062, "m300");
    PostClick(dialog, IDOK);
    if (HWND box = WaitForWindow(kBoxCaption)) seen_.boxes.push_back(Answer(box));
    Sleep(100);
    seen_.refusedDialogStayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
    SetDlgItemTextA(dialog, 1061, "M0030");
    PostClick(dialog, IDOK);
    WaitUntilGone(dialog, "the read request's dialog");
}

void SheetDriver::WriteDialog() {
    HWND dialog = WaitForWindow(kWriteDialogCaption);
    if (dialog == nullptr) return;
    seen_.writeFunctions = ChoicesOf(GetDlgItem(dialog, 1072));
    seen_.writeFunction = static_cast<int>(SendDlgItemMessageA(dialog, 1072, CB_GETCURSEL, 0, 0));
    Screenshot(dialog, "5-requete-ecriture");
    SetDlgItemTextA(dialog, 1058, "6");  // cancelled: never stored
    PostClick(dialog, IDCANCEL);
    WaitUntilGone(dialog, "the write request's dialog");
}

void SheetDriver::EditAndConfirm() {
    if (!WaitForSheet()) return;
    Seen& s = seen_;
    s.readLines = LinesOf(Item(103));
    s.header = TextOf(Item(1055));
    s.listFixed = FixedPitch(103);
    s.headerFixed = FixedPitch(1055);
    s.editDisabledAtFirst = !IsWindowEnabled(Item(105));
    SelectLine(103, 1);
    s.editEnabledOnSelection = IsWindowEnabled(Item(105)) != FALSE;
    PostClick(Page(), 105);
    ReadDialog();
    s.readLinesAfterEdit = LinesOf(Item(103));
    Screenshot("1-lecture");

    ShowPage(1);
    s.writeLines = LinesOf(Item(107));
    PostDoubleClick(107, 0);
    WriteDialog();
    Screenshot("2-ecriture");

    ShowPage(2);
    s.versionShown = Item(111) != nullptr && IsWindowVisible(Item(111));
    s.helpShown = Item(112) == nullptr || IsWindowVisible(Item(112));
    Screenshot("3-a-propos");

    PostMessageA(Sheet(), PSM_PRESSBUTTON, PSBTN_OK, 0);
    WaitUntilGone(Sheet(), "the sheet");
}

class CorvaneSheetUnderWine : public winesheet::SheetTestHost {
protected:
    void SetUp() override {
        refhost::HostConfig config;
        config.variables.words = 512;
        OpenHost(kInstance,
                 "[halbrun_drvio]\r\n"
                 "corvane_pc32_read_12_0=10,0,5,10,100,5,100,65535,0,5,200\r\n"
                 "corvane_pc32_read_12_1=1,2,7,16,0,0,0,1,4,5,201\r\n"
                 "corvane_pc32_write_12_0=12,3,0,1,0,5,20,5,21,65535,0\r\n",
                 config, framework::CreateAndLoad);
    }

    int32_t Configure(Seen& seen) {
        return winesheet::ConfigureWhile(*host_, kInstance, [&](DWORD sheetThread) {
            SheetDriver driver(sheetThread, seen);
            driver.EditAndConfirm();
        });
    }
};

TEST_F(CorvaneSheetUnderWine, ARequestEditedInItsDialogReachesTheInstanceAndTheFile) {
    Seen s;
    EXPECT_EQ(Configure(s), 1);
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();

    ASSERT_EQ(s.readLines.size(), 128u);
    EXPECT_EQ(s.readLines[0], "  1 readword       0     5     100       10    M0100  M0200  -----");
    EXPECT_EQ(s.readLines[1], "  2 readpackbit    2     7     0         16    I0000  M0201  O0004");
    EXPECT_EQ(s.readLines[2], "  3 ");
    EXPECT_EQ(s.header,
              "N°  Fonction       Canal Equi. Adresse   Nb    Var.   Status Déclenchement");
    EXPECT_TRUE(s.listFixed);
    EXPECT_TRUE(s.headerFixed);
    EXPECT_TRUE(s.editDisabledAtFirst);
    EXPECT_TRUE(s.editEnabledOnSelection);

    EXPECT_EQ(s.dialogCaption, kReadDialogCaption);
    ASSERT_EQ(s.readFunctions.size(), 17u);
    EXPECT_EQ(s.readFunctions[0], "(vide)");
    EXPECT_EQ(s.readFunctions[1], "readpackbit");
    EXPECT_EQ(s.readFunctions[16], "readident");
    EXPECT_EQ(s.readFunction, 1);
    EXPECT_EQ(s.fields, (std::vector<std::string>{"2", "7", "0", "16", "I0000", "M0201", "O0004"}));
    EXPECT_EQ(s.boxes, (std::vector<std::string>{"Erreur sur la variable associée aux données."}));
    EXPECT_TRUE(s.refusedDialogStayedOpen);
    ASSERT_EQ(s.readLinesAfterEdit.size(), 128u);
    EXPECT_EQ(s.readLinesAfterEdit[1],
              "  2 readwordbcd    3     7     4000      16    M0030  M0300  O0004");

    ASSERT_EQ(s.writeLines.size(), 128u);
    EXPECT_EQ(s.writeLines[0],
              "  1 watchdog       3     0     0         1     M0020  -----  M0021");
    ASSERT_EQ(s.writeFunctions.size(), 13u);
    EXPECT_EQ(s.writeFunctions[12], "watchdog");
    EXPECT_EQ(s.writeFunction, 12);
    EXPECT_TRUE(s.versionShown);
    EXPECT_FALSE(s.helpShown);

    // The pages edited the live instance: the host saves it.
    testsupport::WriteText(ini_, "");
    ASSERT_EQ(host_->Call(kInstance, framework::SaveParameters).result, 0);
    EXPECT_EQ(Stored("corvane_pc32_read_12_0"), "10,0,5,10,100,5,100,65535,0,5,200");
    EXPECT_EQ(Stored("corvane_pc32_read_12_1"), "13,3,7,16,4000,5,30,1,4,5,300");
    EXPECT_EQ(Stored("corvane_pc32_write_12_0"), "12,3,0,1,0,5,20,5,21,65535,0");
}

}  // namespace

int main(int argc, char** argv) { return winesheet::SheetTestMain(argc, argv); }
