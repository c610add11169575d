#include "dialog_page.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "framework/driver.h"
#include "framework/sheet/field_text.h"

namespace framework::sheet::win32 {
namespace {

constexpr const char* kPreviousProc = "TervolanHexFilterPrevious";
constexpr size_t kLongestText = 4096;

// The hexadecimal filter: a subclass of the edit that converts and drops
// typed characters; everything else (pasted text too) passes unchanged.
LRESULT CALLBACK HexFilterProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropA(edit, kPreviousProc));
    if (message == WM_CHAR) {
        const char taken = FilterHexChar(static_cast<char>(wParam));
        if (taken == 0) return 0;
        wParam = static_cast<unsigned char>(taken);
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(edit, kPreviousProc);
    }
    return CallWindowProcA(previous, edit, message, wParam, lParam);
}

bool ClassIs(HWND control, const char* name) {
    char className[32] = {};
    GetClassNameA(control, className, sizeof className);
    return lstrcmpiA(className, name) == 0;
}

// What a WM_COMMAND report means, from the kind of control that sent it.
ControlEvent EventOf(HWND control, WORD code) {
    if (control == nullptr) return ControlEvent::Other;  // a menu or an accelerator
    if (ClassIs(control, "Button")) {
        return code == BN_CLICKED ? ControlEvent::Clicked : ControlEvent::Other;
    }
    if (ClassIs(control, "Edit")) {
        return code == EN_CHANGE ? ControlEvent::Changed : ControlEvent::Other;
    }
    if (ClassIs(control, "ListBox")) {
        if (code == LBN_SELCHANGE) return ControlEvent::Selected;
        return code == LBN_DBLCLK ? ControlEvent::DoubleClicked : ControlEvent::Other;
    }
    if (ClassIs(control, "ComboBox")) {
        return code == CBN_SELCHANGE ? ControlEvent::Selected : ControlEvent::Other;
    }
    return ControlEvent::Other;
}

void DrawOwnerText(const DRAWITEMSTRUCT& item, const DrawnText& drawn) {
    RECT area = item.rcItem;
    area.left += drawn.x;
    area.top += drawn.y;
    const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    DrawTextA(item.hDC, drawn.text.c_str(), static_cast<int>(drawn.text.size()), &area,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(item.hDC, oldMode);
}

void SetResult(HWND page, LONG_PTR result) { SetWindowLongPtrA(page, DWLP_MSGRESULT, result); }

}  // namespace

struct DialogView::ChangeScope {
    explicit ChangeScope(DialogView& view) : view_(view) { ++view_.changing_; }
    ~ChangeScope() { --view_.changing_; }
    DialogView& view_;
};

void DialogView::SetText(int id, std::string_view text) {
    ChangeScope changing(*this);
    SetDlgItemTextA(page_, id, std::string(text).c_str());
}

std::string DialogView::Text(int id, size_t maxChars) {
    std::vector<char> text((maxChars < kLongestText ? maxChars : kLongestText) + 1, '\0');
    GetDlgItemTextA(page_, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

void DialogView::SetChecked(int id, bool checked) {
    ChangeScope changing(*this);
    CheckDlgButton(page_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool DialogView::Checked(int id) { return IsDlgButtonChecked(page_, id) == BST_CHECKED; }

void DialogView::Enable(int id, bool enabled) {
    ChangeScope changing(*this);
    EnableWindow(Control(id), enabled ? TRUE : FALSE);
}

bool DialogView::Enabled(int id) { return IsWindowEnabled(Control(id)) != FALSE; }

bool DialogView::IsDropList(int id) const { return ClassIs(Control(id), "ComboBox"); }

void DialogView::ClearLines(int id) {
    ChangeScope changing(*this);
    SendDlgItemMessageA(page_, id, IsDropList(id) ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
}

void DialogView::AddLine(int id, std::string_view text) {
    ChangeScope changing(*this);
    const std::string line(text);
    SendDlgItemMessageA(page_, id, IsDropList(id) ? CB_ADDSTRING : LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(line.c_str()));
}

void DialogView::SelectLine(int id, int index) {
    ChangeScope changing(*this);
    const int line = index >= 0 && index < LineCount(id) ? index : -1;
    SendDlgItemMessageA(page_, id, IsDropList(id) ? CB_SETCURSEL : LB_SETCURSEL,
                        static_cast<WPARAM>(line), 0);
}

int DialogView::SelectedLine(int id) {
    const LRESULT line =
        SendDlgItemMessageA(page_, id, IsDropList(id) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    return line < 0 ? -1 : static_cast<int>(line);
}

int DialogView::LineCount(int id) {
    const LRESULT count =
        SendDlgItemMessageA(page_, id, IsDropList(id) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    return count < 0 ? 0 : static_cast<int>(count);
}

void DialogView::FilterHexadecimal(int id) {
    HWND edit = Control(id);
    if (edit == nullptr || GetPropA(edit, kPreviousProc) != nullptr) return;
    const LONG_PTR previous = GetWindowLongPtrA(edit, GWLP_WNDPROC);
    SetPropA(edit, kPreviousProc, reinterpret_cast<HANDLE>(previous));
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HexFilterProc));
}

void DialogView::CentreSheet() {
    HWND sheet = GetParent(page_);
    RECT frame;
    if (sheet == nullptr || !GetWindowRect(sheet, &frame)) return;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(sheet, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

void DialogView::CancelToClose() { PostMessageA(GetParent(page_), PSM_CANCELTOCLOSE, 0, 0); }

HWND DialogView::OwnerOf(WindowRole owner, int controlId) const {
    switch (owner) {
        case WindowRole::Sheet:
            return GetParent(page_);
        case WindowRole::Page:
            return page_;
        case WindowRole::Control:
            return Control(controlId);
    }
    return page_;
}

platform::MessageAnswer DialogView::Message(WindowRole owner, const char* text, const char* caption,
                                            platform::MessageIcon icon,
                                            platform::MessageButtons buttons) {
    return platform::ShowOwnedMessage(OwnerOf(owner, 0), text, caption, icon, buttons);
}

void DialogView::Help(WindowRole owner, int controlId, platform::HelpCommand command,
                      uint32_t data) {
    platform::OpenHelp(OwnerOf(owner, controlId), HelpPath(), command, data);
}

INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
        auto* binding = reinterpret_cast<PageBinding*>(sheetPage->lParam);
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(binding));
        binding->view.Attach(window);
        binding->page->OnCreate(binding->view);
        return TRUE;
    }
    auto* binding = reinterpret_cast<PageBinding*>(GetWindowLongPtrA(window, DWLP_USER));
    if (binding == nullptr) return FALSE;
    Page& page = *binding->page;
    DialogView& view = binding->view;
    switch (message) {
        case WM_COMMAND:
            if (view.Changing()) return TRUE;
            page.OnCommand(view, LOWORD(wParam),
                           EventOf(reinterpret_cast<HWND>(lParam), HIWORD(wParam)));
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            switch (header->code) {
                case PSN_SETACTIVE:
                    page.OnSetActive(view);
                    SetResult(window, 0);
                    return TRUE;
                case PSN_KILLACTIVE:
                    SetResult(window, FALSE);
                    return TRUE;
                case PSN_APPLY:
                    page.OnApply(view);
                    SetResult(window, PSNRET_NOERROR);
                    return TRUE;
                case PSN_RESET:
                    page.OnReset(view);
                    return TRUE;
                default:
                    return FALSE;
            }
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            DrawnText drawn;
            if (page.TextToDraw(static_cast<int>(item->CtlID), drawn)) DrawOwnerText(*item, drawn);
            return TRUE;
        }
        case WM_HELP: {
            const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
            if (help->iContextType == HELPINFO_WINDOW) page.OnHelpRequest(view, help->iCtrlId);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace framework::sheet::win32
