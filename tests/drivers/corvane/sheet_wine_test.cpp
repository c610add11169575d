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
#include <fstream>
#include <string>
#include <vector>

#include "framework/host_abi.h"
#include "platform/thread.h"
#include "refhost/driver_library.h"
#include "refhost/host.h"
#include "temp_dir.h"

namespace {

std::string g_library;
std::string g_shots;

constexpr uint32_t kInstance = 12;
// Texts in this program are Windows-1252, as the sheet's are.
constexpr const char* kCaption = "Driver CORVANE pour TERVOLAN V6 - # 12";
constexpr const char* kReadDialogCaption = "Requête de lecture";
constexpr const char* kWriteDialogCaption = "Requête d'écriture";

std::string TextOf(HWND window) {
    char text[512] = {};
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

std::vector<std::string> LinesOf(HWND list) {
    std::vector<std::string> lines;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char line[256] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        lines.emplace_back(line);
    }
    return lines;
}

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

bool FixedPitch(HWND control) {
    const auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    if (font == nullptr) return false;
    LOGFONTA face = {};
    GetObjectA(font, sizeof face, &face);
    return (face.lfPitchAndFamily & 3) == FIXED_PITCH;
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

// The caption of the driver's message boxes.
constexpr const char* kBoxCaption = "Driver CORVANE pour TERVOLAN V6";

struct WindowSearch {
    HWND except;
    const char* caption;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM argument) {
    auto* search = reinterpret_cast<WindowSearch*>(argument);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (window == search->except || !IsWindowVisible(window) ||
        std::string(className) != "#32770") {
        return TRUE;
    }
    if (TextOf(window) == search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

class SheetDriver {
public:
    SheetDriver(DWORD sheetThread, Seen& seen) : thread_(sheetThread), seen_(seen) {}

    void EditAndConfirm();

private:
    bool WaitForSheet();
    HWND Find(const char* caption, int tries = 200) {
        for (int i = 0; i < tries; ++i) {
            WindowSearch search{sheet_, caption, nullptr};
            EnumThreadWindows(thread_, FindDialog, reinterpret_cast<LPARAM>(&search));
            if (search.found != nullptr) return search.found;
            Sleep(25);
        }
        seen_.problems.push_back(std::string("no window ") + caption);
        return nullptr;
    }
    HWND Page() const {
        return reinterpret_cast<HWND>(SendMessageA(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    HWND Item(int id) const { return GetDlgItem(Page(), id); }
    void ShowPage(int index) { SendMessageA(sheet_, PSM_SETCURSEL, static_cast<WPARAM>(index), 0); }
    void SelectLine(int id, int line) {
        HWND list = Item(id);
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
        SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
    // Reports that open a modal dialog are posted: the sheet's thread stays
    // in the dialog until it ends.
    void PostClick(HWND window, int id) {
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    }
    void PostDoubleClick(int id, int line) {
        HWND list = Item(id);
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
        PostMessageA(Page(), WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(list));
    }
    void AnswerBox() {
        HWND box = Find(kBoxCaption);
        if (box == nullptr) return;
        seen_.boxes.push_back(TextOf(GetDlgItem(box, 0xFFFF)));
        SendMessageA(box, WM_COMMAND, IDOK, 0);
    }
    void WaitGone(HWND window) {
        for (int i = 0; i < 200 && IsWindow(window); ++i) Sleep(25);
        if (IsWindow(window)) seen_.problems.push_back("a dialog did not close");
    }
    void Screenshot(HWND window, const std::string& name);
    void ReadDialog();
    void WriteDialog();

    DWORD thread_;
    Seen& seen_;
    HWND sheet_ = nullptr;
};

bool SheetDriver::WaitForSheet() {
    for (int i = 0; i < 400 && sheet_ == nullptr; ++i) {
        HWND found = FindWindowA(nullptr, kCaption);
        if (found != nullptr && IsWindowVisible(found) &&
            SendMessageA(found, PSM_GETCURRENTPAGEHWND, 0, 0) != 0) {
            sheet_ = found;
        }
        if (sheet_ == nullptr) Sleep(25);
    }
    if (sheet_ == nullptr) seen_.problems.push_back("the sheet did not appear");
    return sheet_ != nullptr;
}

void SheetDriver::Screenshot(HWND window, const std::string& name) {
    if (g_shots.empty() || window == nullptr) return;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(400);  // Wine's X11 driver has drawn it by then
    RECT frame;
    GetWindowRect(window, &frame);
    const std::string request = g_shots + "/" + name + ".request";
    const std::string part = request + ".part";
    {
        std::ofstream out(part);
        out << frame.left << " " << frame.top << " " << frame.right - frame.left << " "
            << frame.bottom - frame.top << "\n";
    }
    MoveFileA(part.c_str(), request.c_str());
    for (int i = 0; i < 300 && GetFileAttributesA(request.c_str()) != INVALID_FILE_ATTRIBUTES;
         ++i) {
        Sleep(50);
    }
    if (GetFileAttributesA(request.c_str()) != INVALID_FILE_ATTRIBUTES) {
        seen_.problems.push_back("no screenshot taken of " + name);
    }
}

// Request 2 of the read table through "Modifier": a data variable refused,
// then accepted.
void SheetDriver::ReadDialog() {
    HWND dialog = Find(kReadDialogCaption);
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
    AnswerBox();
    Sleep(100);
    seen_.refusedDialogStayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
    SetDlgItemTextA(dialog, 1061, "M0030");
    PostClick(dialog, IDOK);
    WaitGone(dialog);
}

void SheetDriver::WriteDialog() {
    HWND dialog = Find(kWriteDialogCaption);
    if (dialog == nullptr) return;
    seen_.writeFunctions = ChoicesOf(GetDlgItem(dialog, 1072));
    seen_.writeFunction = static_cast<int>(SendDlgItemMessageA(dialog, 1072, CB_GETCURSEL, 0, 0));
    Screenshot(dialog, "5-requete-ecriture");
    SetDlgItemTextA(dialog, 1058, "6");  // cancelled: never stored
    PostClick(dialog, IDCANCEL);
    WaitGone(dialog);
}

void SheetDriver::EditAndConfirm() {
    if (!WaitForSheet()) return;
    Seen& s = seen_;
    s.readLines = LinesOf(Item(103));
    s.header = TextOf(Item(1055));
    s.listFixed = FixedPitch(Item(103));
    s.headerFixed = FixedPitch(Item(1055));
    s.editDisabledAtFirst = !IsWindowEnabled(Item(105));
    SelectLine(103, 1);
    s.editEnabledOnSelection = IsWindowEnabled(Item(105)) != FALSE;
    PostClick(Page(), 105);
    ReadDialog();
    s.readLinesAfterEdit = LinesOf(Item(103));
    Screenshot(sheet_, "1-lecture");

    ShowPage(1);
    s.writeLines = LinesOf(Item(107));
    PostDoubleClick(107, 0);
    WriteDialog();
    Screenshot(sheet_, "2-ecriture");

    ShowPage(2);
    s.versionShown = Item(111) != nullptr && IsWindowVisible(Item(111));
    s.helpShown = Item(112) == nullptr || IsWindowVisible(Item(112));
    Screenshot(sheet_, "3-a-propos");

    PostMessageA(sheet_, PSM_PRESSBUTTON, PSBTN_OK, 0);
    for (int i = 0; i < 200 && IsWindow(sheet_); ++i) Sleep(25);
    if (!IsWindow(sheet_)) return;
    s.problems.push_back("the sheet did not close");
    PostMessageA(sheet_, WM_CLOSE, 0, 0);
}

struct DriverRun {
    SheetDriver* driver;
    static void Body(void* argument) {
        static_cast<DriverRun*>(argument)->driver->EditAndConfirm();
    }
};

class CorvaneSheetUnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Load(g_library)) << library_.Error();
        testsupport::WriteText(ini_,
                               "[halbrun_drvio]\r\n"
                               "corvane_pc32_read_12_0=10,0,5,10,100,5,100,65535,0,5,200\r\n"
                               "corvane_pc32_read_12_1=1,2,7,16,0,0,0,1,4,5,201\r\n"
                               "corvane_pc32_write_12_0=12,3,0,1,0,5,20,5,21,65535,0\r\n");
        refhost::HostConfig config;
        config.variables.words = 512;
        config.parameterFile = ini_;
        host_ = std::make_unique<refhost::Host>(library_, config);
        ASSERT_EQ(host_->Call(kInstance, framework::CreateAndLoad).result, 0);
    }
    void TearDown() override {
        if (host_) host_->Call(kInstance, framework::Close);
    }

    int32_t Configure(Seen& seen) {
        SheetDriver driver(GetCurrentThreadId(), seen);
        DriverRun run{&driver};
        platform::Thread thread;
        EXPECT_TRUE(thread.Start(&DriverRun::Body, &run, platform::ThreadPriority::Normal));
        const int32_t result = host_->Call(kInstance, framework::Configure).result;
        thread.Join();
        return result;
    }

    std::string Stored(const char* key) {
        char text[256];
        GetPrivateProfileStringA("halbrun_drvio", key, "absent", text, sizeof text, ini_.c_str());
        return text;
    }

    testsupport::TempDir dir_;
    std::string ini_ = dir_.File("project.ini");
    refhost::DriverLibrary library_;
    std::unique_ptr<refhost::Host> host_;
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

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: corvane_sheet_wine_test <corvane.dio> [<screenshot folder>]\n");
        return 2;
    }
    g_library = argv[1];
    if (argc > 2) g_shots = argv[2];
    return RUN_ALL_TESTS();
}
