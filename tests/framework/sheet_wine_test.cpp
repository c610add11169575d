// sheetdemo's real sheet under Wine: the test loads sheetdemo.dio as a host
// does, sends Configure, and drives the property sheet and the modal dialog
// it opens from a second thread with window messages. It checks what each
// feature of the sheet shell does to the real windows: the page present only
// while online, the centred sheet and its Cancel turned into Close, the
// fixed-pitch font, the edit filters, the timer, the dialog opened by a
// double-click and by a button, ended with OK, kept open by the model's
// refusal (with a message box owned by the dialog), ended with Escape, and
// the Help/About variant. A PNG of the first and the last page and of the
// dialog is taken when a screenshot folder is given.
//   framework_sheet_wine_test.exe <sheetdemo.dio> [<screenshot folder>]
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/host_abi.h"
#include "refhost/driver_library.h"
#include "refhost/host.h"
#include "sheet_remote.h"
#include "sheet_test_host.h"
#include "temp_dir.h"

namespace {

constexpr uint32_t kInstance = 3;
// Texts in this program are Windows-1252, as the sheet's are.
constexpr const char* kCaption = "D\xe9monstration des pages - # 3";

using winesheet::LinesOf;
using winesheet::TextOf;

// What the driving thread saw, checked once the sheet is closed.
struct Seen {
    int pages = 0;
    bool centred = false, cancelDisabled = false;
    bool listFixed = false, headerFixed = false, choiceFixed = true;
    std::string header, typedHex, typedDecimal;
    int choiceCount = 0;
    bool ticked = false;
    std::string dialogCaption, dialogLine;
    std::vector<std::string> linesAfterOk;
    std::string resultAfterOk;
    bool refusedStaysOpen = false;
    std::string message;
    bool messageOwnedByDialog = false;
    std::string resultAfterEscape;
    std::vector<std::string> linesAfterEscape;
    std::string status, helpNote;
    bool helpButtonHidden = false;
    std::vector<std::string> problems;
};

class SheetDriver : public winesheet::SheetRemote {
public:
    SheetDriver(DWORD sheetThread, Seen& seen)
        : SheetRemote(sheetThread, kCaption, winesheet::ScreenshotFolder(), seen.problems),
          seen_(seen) {}

    void Everything();
    void CountPagesAndClose();

private:
    void CloseSheet();
    // Answers the message box that the sheet's thread shows next with OK.
    void AnswerMessage(HWND owner);

    Seen& seen_;
};

void SheetDriver::AnswerMessage(HWND owner) {
    for (int i = 0; i < 200; ++i) {
        if (HWND box = OpenMessageBox()) {
            seen_.messageOwnedByDialog = GetWindow(box, GW_OWNER) == owner;
            seen_.message = Answer(box);
            return;
        }
        Sleep(25);
    }
    Problem("no message box appeared");
}

void SheetDriver::CloseSheet() {
    PostMessageA(Sheet(), PSM_PRESSBUTTON, PSBTN_OK, 0);
    WaitUntilGone(Sheet(), "the sheet");
    if (IsWindow(Sheet())) PostMessageA(Sheet(), WM_CLOSE, 0, 0);
}

void SheetDriver::Everything() {
    if (!WaitForSheet()) return;
    Seen& s = seen_;
    s.pages = PageCount();
    s.centred = Eventually([&] {
        RECT frame;
        GetWindowRect(Sheet(), &frame);
        const int dx = (frame.left + frame.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2;
        const int dy = (frame.top + frame.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2;
        return std::abs(dx) <= 1 && std::abs(dy) <= 1;
    });
    s.cancelDisabled = Eventually([&] { return !IsWindowEnabled(GetDlgItem(Sheet(), IDCANCEL)); });
    s.listFixed = FixedPitch(201);
    s.headerFixed = FixedPitch(202);
    s.choiceFixed = FixedPitch(203);
    s.header = TextOf(Item(202));
    s.choiceCount = static_cast<int>(SendMessageA(Item(203), CB_GETCOUNT, 0, 0));
    Type(Item(204), "3a0g");
    s.typedHex = TextOf(Item(204));
    Type(Item(205), "12x3");
    s.typedDecimal = TextOf(Item(205));
    for (int i = 0; i < 80 && !s.ticked; ++i) {
        s.ticked = TextOf(Item(208)).rfind("ticks ", 0) == 0 && TextOf(Item(208)) != "ticks 1";
        Sleep(50);
    }

    // A double-click on the second line: the dialog, OK.
    SelectLine(201, 1);
    PostDoubleClick(201, 1);
    if (HWND dialog = WaitForWindow("Ligne : vanne")) {
        s.dialogCaption = TextOf(dialog);
        s.dialogLine = TextOf(GetDlgItem(dialog, 212));
        Screenshot(dialog, "sheetdemo-3-dialog");
        SendMessageA(GetDlgItem(dialog, 212), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("robinet"));
        SendMessageA(GetDlgItem(dialog, 211), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        WaitUntilGone(dialog, "the dialog after OK");
    }
    s.linesAfterOk = LinesOf(Item(201));
    s.resultAfterOk = TextOf(Item(207));

    // The "Modifier" button: OK refused on an empty text, then Escape.
    SelectLine(201, 0);
    PostMessageA(Item(206), BM_CLICK, 0, 0);
    if (HWND dialog = WaitForWindow("Ligne : pompe")) {
        SendMessageA(GetDlgItem(dialog, 212), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        AnswerMessage(dialog);
        Sleep(100);
        s.refusedStaysOpen = IsWindow(dialog) != FALSE;
        // Escape: IDCANCEL without a control behind it.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        WaitUntilGone(dialog, "the dialog after Escape");
    }
    s.resultAfterEscape = TextOf(Item(207));
    s.linesAfterEscape = LinesOf(Item(201));
    Screenshot(Sheet(), "sheetdemo-1-lines");

    ShowPage(1);
    s.status = TextOf(Item(221));
    ShowPage(2);
    s.helpNote = TextOf(Item(231));
    s.helpButtonHidden = Item(233) != nullptr && !IsWindowVisible(Item(233));
    Screenshot(Sheet(), "sheetdemo-2-aide");
    CloseSheet();
}

void SheetDriver::CountPagesAndClose() {
    if (!WaitForSheet()) return;
    seen_.pages = PageCount();
    CloseSheet();
}

class SheetDemoUnderWine : public winesheet::SheetTestHost {
protected:
    void Open(uint32_t online) {
        refhost::HostConfig config;
        config.variables.words = 16;
        config.online = online;
        OpenHost(kInstance, "", config, framework::CreateDefault);
    }

    // Configure from this thread while session drives the sheet from another.
    int32_t Configure(void (SheetDriver::*session)(), Seen& seen) {
        return winesheet::ConfigureWhile(*host_, kInstance, [&](DWORD sheetThread) {
            SheetDriver driver(sheetThread, seen);
            (driver.*session)();
        });
    }

    testsupport::TempDir dir_;
};

TEST_F(SheetDemoUnderWine, EveryFeatureOnTheRealWindows) {
    Open(1);
    Seen s;
    EXPECT_GE(Configure(&SheetDriver::Everything, s), 0);
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    EXPECT_EQ(s.pages, 3);
    EXPECT_TRUE(s.centred);
    EXPECT_TRUE(s.cancelDisabled);
    EXPECT_TRUE(s.listFixed);
    EXPECT_TRUE(s.headerFixed);
    EXPECT_FALSE(s.choiceFixed);
    EXPECT_EQ(s.header, "N\xb0  Nom");
    EXPECT_EQ(s.choiceCount, 3);
    EXPECT_EQ(s.typedHex, "3A0");
    EXPECT_EQ(s.typedDecimal, "123");
    EXPECT_TRUE(s.ticked);
    EXPECT_EQ(s.dialogCaption, "Ligne : vanne");
    EXPECT_EQ(s.dialogLine, "vanne");
    using Lines = std::vector<std::string>;
    EXPECT_EQ(s.linesAfterOk, (Lines{" 1  pompe", " 2  *robinet", " 3  moteur"}));
    EXPECT_EQ(s.resultAfterOk, "dialogue 1");
    EXPECT_TRUE(s.refusedStaysOpen);
    EXPECT_EQ(s.message, "Le texte est vide.");
    EXPECT_TRUE(s.messageOwnedByDialog);
    EXPECT_EQ(s.resultAfterEscape, "dialogue 2");
    EXPECT_EQ(s.linesAfterEscape, s.linesAfterOk);
    EXPECT_EQ(s.status, "en ligne");
    EXPECT_EQ(s.helpNote, "Driver D\xe9mo 32 bits");
    EXPECT_TRUE(s.helpButtonHidden);
}

TEST_F(SheetDemoUnderWine, OfflineTheConditionalPageIsLeftOut) {
    Open(0);
    Seen s;
    EXPECT_GE(Configure(&SheetDriver::CountPagesAndClose, s), 0);
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    EXPECT_EQ(s.pages, 2);
}

}  // namespace

int main(int argc, char** argv) { return winesheet::SheetTestMain(argc, argv); }
