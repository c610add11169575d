/*
 * Implements the remote control by sending or posting window messages to the sheet, its current
 * page and its controls, and by polling in 25 ms steps for windows that the sheet's thread shows.
 * WaitForSheet must succeed first: it sets sheet_, which Page, Item and every page action go
 * through. Dialogs and message boxes are found by listing the top-level windows of the sheet's
 * thread and matching the standard dialog class and a control id. ConfigureWhile runs the session
 * on a second thread, because the calling thread blocks inside the driver's Configure call.
 */
#include "sheet_remote.h"

// after windows.h
#include <commctrl.h>

#include <fstream>

#include "framework/host_abi.h"
#include "platform/thread.h"
#include "refhost/host.h"

namespace winesheet {

// WM_GETTEXT copies at most 1023 characters plus the terminator; the zeroed buffer gives an empty
// string when the send copies nothing.
std::string TextOf(HWND window) {
    char text[1024] = {};
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

std::vector<std::string> LinesOf(HWND list) {
    std::vector<std::string> lines;
    // LB_GETCOUNT returns LB_ERR (-1) on failure, so the loop then yields no lines.
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char line[256] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        lines.emplace_back(line);
    }
    return lines;
}

bool Checked(HWND box) { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

SheetRemote::SheetRemote(DWORD sheetThread, std::string caption, std::string shots,
                         std::vector<std::string>& problems)
    : thread_(sheetThread),
      caption_(std::move(caption)),
      shots_(std::move(shots)),
      problems_(problems) {}

// Polls 400 times at 25 ms (10 s). A window is taken only once it is visible and reports a current
// page, so a sheet that is still being built is not taken too early.
bool SheetRemote::WaitForSheet() {
    for (int i = 0; i < 400 && sheet_ == nullptr; ++i) {
        HWND found = FindWindowA(nullptr, caption_.c_str());
        if (found != nullptr && IsWindowVisible(found) &&
            SendMessageA(found, PSM_GETCURRENTPAGEHWND, 0, 0) != 0) {
            sheet_ = found;
        }
        if (sheet_ == nullptr) Sleep(25);
    }
    if (sheet_ == nullptr) Problem("the sheet did not appear");
    return sheet_ != nullptr;
}

HWND SheetRemote::Page() const {
    return reinterpret_cast<HWND>(SendMessageA(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
}

void SheetRemote::ShowPage(int index) {
    SendMessageA(sheet_, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int SheetRemote::PageCount() const { return TabCtrl_GetItemCount(PropSheet_GetTabControl(sheet_)); }

std::vector<std::string> SheetRemote::PageTitles() const {
    std::vector<std::string> titles;
    HWND tabs = PropSheet_GetTabControl(sheet_);
    for (int i = 0; i < TabCtrl_GetItemCount(tabs); ++i) {
        char title[64] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = title;
        item.cchTextMax = sizeof title;
        SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        titles.emplace_back(title);
    }
    return titles;
}

void SheetRemote::SetText(int id, const std::string& text) {
    SendMessageA(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void SheetRemote::Type(HWND edit, const std::string& typed) {
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // WM_CHAR goes through the edit's own handling, so a filtering edit may drop characters. The
    // unsigned char cast keeps bytes above 0x7F from becoming negative WPARAMs.
    for (char c : typed) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
}

void SheetRemote::Click(int id) { SendMessageA(Item(id), BM_CLICK, 0, 0); }

// LB_SETCURSEL sends no notification, so the page is sent LBN_SELCHANGE by hand, as a click would
// cause.
void SheetRemote::SelectLine(int id, int line) {
    HWND list = Item(id);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The message is posted, not sent: a sent message would return only after the modal dialog it
// opens has closed, and that would block this thread.
void SheetRemote::PostDoubleClick(int id, int line) {
    HWND list = Item(id);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    PostMessageA(Page(), WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
}

void SheetRemote::SelectChoice(int id, int line) {
    HWND box = Item(id);
    SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
    SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

std::string SheetRemote::ChoiceText(int id) const {
    const LRESULT line = SendMessageA(Item(id), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL returns CB_ERR (-1) when nothing is selected.
    if (line < 0) return "";
    char text[64] = {};
    SendMessageA(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
    return text;
}

int SheetRemote::SelectedLine(int id) const {
    return static_cast<int>(SendMessageA(Item(id), LB_GETCURSEL, 0, 0));
}

// True only when the control uses the stock SYSTEM_FIXED_FONT itself; any other fixed-pitch font
// gives false.
bool SheetRemote::FixedPitch(HWND control) const {
    return reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)) ==
           GetStockObject(SYSTEM_FIXED_FONT);
}

namespace {

struct DialogSearch {
    HWND sheet;
    int id;
    HWND found;
};

// EnumThreadWindows callback. Returning FALSE stops the listing at the first visible dialog of
// class #32770, other than the sheet, that holds the control.
BOOL CALLBACK FindDialog(HWND window, LPARAM argument) {
    auto* search = reinterpret_cast<DialogSearch*>(argument);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (window != search->sheet && IsWindowVisible(window) && std::string(className) == "#32770" &&
        GetDlgItem(window, search->id) != nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A message box is the dialog that holds the static text 0xFFFF and the
// icon 0x0440 of the system's message-box template (a driver's dialog may
// have labels with the id -1, i.e. 0xFFFF, but not that icon).
constexpr int kMessageText = 0xFFFF;
constexpr int kMessageIcon = 0x0440;

BOOL CALLBACK FindMessageBox(HWND window, LPARAM argument) {
    auto* search = reinterpret_cast<DialogSearch*>(argument);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (window != search->sheet && IsWindowVisible(window) && std::string(className) == "#32770" &&
        GetDlgItem(window, kMessageText) != nullptr &&
        GetDlgItem(window, kMessageIcon) != nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Checks every 25 ms and once more after the last sleep, so a condition that becomes true at the
// deadline still counts; with ms 0 it checks once.
bool SheetRemote::Eventually(const std::function<bool()>& condition, int ms) {
    for (int waited = 0; waited < ms; waited += 25) {
        if (condition()) return true;
        Sleep(25);
    }
    return condition();
}

HWND SheetRemote::WaitForDialogWith(int id) {
    for (int i = 0; i < 200; ++i) {
        DialogSearch search{sheet_, id, nullptr};
        EnumThreadWindows(thread_, FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        Sleep(25);
    }
    Problem("no dialog with control " + std::to_string(id) + " appeared");
    return nullptr;
}

HWND SheetRemote::WaitForWindow(const std::string& caption) {
    for (int i = 0; i < 200; ++i) {
        HWND found = FindWindowA(nullptr, caption.c_str());
        if (found != nullptr && IsWindowVisible(found)) return found;
        Sleep(25);
    }
    Problem("the window " + caption + " did not appear");
    return nullptr;
}

void SheetRemote::WaitUntilGone(HWND window, const char* what) {
    for (int i = 0; i < 200 && IsWindow(window); ++i) Sleep(25);
    if (IsWindow(window)) Problem(std::string(what) + " stayed open");
}

// The rectangle is written under a .part name and then renamed, so the script never reads a
// half-written request. It holds left, top, width and height: for a window from (100,50) to
// (500,350) it is "100 50 400 300". The wait lasts 300 × 50 ms, which is 15 s.
void SheetRemote::Screenshot(HWND window, const std::string& name) {
    if (shots_.empty()) return;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(400);  // Wine's X11 driver has drawn it by then
    RECT frame;
    GetWindowRect(window, &frame);
    const std::string request = shots_ + "/" + name + ".request";
    const std::string part = request + ".part";
    {
        std::ofstream out(part);
        out << frame.left << " " << frame.top << " " << frame.right - frame.left << " "
            << frame.bottom - frame.top << "\n";
    }
    MoveFileA(part.c_str(), request.c_str());
    // The wrapper script takes the picture and removes the request.
    for (int i = 0; i < 300 && GetFileAttributesA(request.c_str()) != INVALID_FILE_ATTRIBUTES;
         ++i) {
        Sleep(50);
    }
    if (GetFileAttributesA(request.c_str()) != INVALID_FILE_ATTRIBUTES) {
        Problem("no screenshot taken of " + name);
    }
}

HWND SheetRemote::OpenMessageBox() const {
    DialogSearch search{sheet_, kMessageText, nullptr};
    EnumThreadWindows(thread_, FindMessageBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A box with a Yes button counts as a question. Its text is read before the command is sent,
// because the box closes on that command.
std::string SheetRemote::Answer(HWND box) {
    std::string text = TextOf(GetDlgItem(box, kMessageText));
    const bool question = GetDlgItem(box, IDYES) != nullptr;
    SendMessageA(box, WM_COMMAND, question ? IDYES : IDOK, 0);
    return text;
}

void SheetRemote::AnswerBoxes(int rounds, std::vector<std::string>& texts) {
    for (int i = 0; i < rounds; ++i) {
        if (HWND box = OpenMessageBox()) {
            texts.push_back(Answer(box));
            // Each answered box restarts the count, so the loop ends only after rounds quiet
            // checks in a row.
            i = 0;  // another may follow
        }
        Sleep(25);
    }
}

void SheetRemote::AnswerUntilClosed(std::vector<std::string>& texts) {
    for (int i = 0; i < 400 && IsWindow(sheet_); ++i) {
        if (HWND box = OpenMessageBox()) texts.push_back(Answer(box));
        Sleep(25);
    }
    if (!IsWindow(sheet_)) return;
    Problem("the sheet did not close");
    // Both messages are posted, so this thread does not wait on the sheet's thread.
    PostMessageA(sheet_, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    PostMessageA(sheet_, WM_CLOSE, 0, 0);
}

namespace {

struct Session {
    const std::function<void(DWORD)>* body;
    DWORD sheetThread;
    static void Run(void* argument) {
        auto* session = static_cast<Session*>(argument);
        (*session->body)(session->sheetThread);
    }
};

}  // namespace

// Join follows the Configure call, so run and session outlive the thread that uses them. If the
// thread cannot start, INT32_MIN is returned and Configure is not sent.
int32_t ConfigureWhile(refhost::Host& host, uint32_t instance,
                       const std::function<void(DWORD sheetThread)>& session) {
    Session run{&session, GetCurrentThreadId()};
    platform::Thread thread;
    if (!thread.Start(&Session::Run, &run, platform::ThreadPriority::Normal)) return INT32_MIN;
    const int32_t result = host.Call(instance, framework::Configure).result;
    thread.Join();
    return result;
}

}  // namespace winesheet
