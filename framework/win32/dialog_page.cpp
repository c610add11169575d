/*
 * Implements PageView over Win32 dialog windows. DialogView runs each operation through the
 * dialog-item APIs on the page_ window. PageProc and ModalDialogProc find the page or dialog model
 * through a binding stored in DWLP_USER and route window messages to it, mostly through
 * ForwardCommon. While DialogView changes a control itself, a ChangeScope counter is raised and
 * WM_COMMAND messages are swallowed, so the model hears only the user's changes. Edits that get a
 * filter are subclassed so typed characters pass through FilterTyped.
 */
#include "dialog_page.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "framework/driver.h"
#include "framework/sheet/field_text.h"
#include "platform/resources.h"

namespace framework::sheet::win32 {
namespace {

constexpr const char* kPreviousProc = "TervolanFilterPrevious";
constexpr const char* kFilterKind = "TervolanFilterKind";
constexpr size_t kLongestText = 4096;

// An edit's filter: a subclass of the edit that converts and drops typed
// characters (FilterTyped with the filter kept in the edit's properties);
// everything else (pasted text too) passes unchanged.
LRESULT CALLBACK EditFilterProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropA(edit, kPreviousProc));
    if (message == WM_CHAR) {
        const auto filter =
            static_cast<EditFilter>(reinterpret_cast<uintptr_t>(GetPropA(edit, kFilterKind)));
        const char taken = FilterTyped(filter, static_cast<char>(wParam));
        // Returning 0 drops the character; a converted one goes to the edit in its place.
        if (taken == 0) return 0;
        wParam = static_cast<unsigned char>(taken);
    } else if (message == WM_NCDESTROY) {
        // Restores the edit's own procedure and removes both properties before the final message
        // is passed on.
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(edit, kPreviousProc);
        RemovePropA(edit, kFilterKind);
    }
    return CallWindowProcA(previous, edit, message, wParam, lParam);
}

bool ClassIs(HWND control, const char* name) {
    char className[32] = {};
    // The class name is read into 32 bytes and compared case-insensitively.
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
    // Text is drawn over the control's background; the old mode is restored afterwards.
    const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    DrawTextA(item.hDC, drawn.text.c_str(), static_cast<int>(drawn.text.size()), &area,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(item.hDC, oldMode);
}

// DWLP_MSGRESULT carries a dialog procedure's answer to WM_NOTIFY.
void SetResult(HWND page, LONG_PTR result) { SetWindowLongPtrA(page, DWLP_MSGRESULT, result); }

}  // namespace

struct DialogView::ChangeScope {
    // A counter rather than a flag, so nested changes stay covered until the outermost scope ends.
    explicit ChangeScope(DialogView& view) : view_(view) { ++view_.changing_; }
    ~ChangeScope() { --view_.changing_; }
    DialogView& view_;
};

void DialogView::SetText(int id, std::string_view text) {
    ChangeScope changing(*this);
    SetDlgItemTextA(page_, id, std::string(text).c_str());
}

std::string DialogView::Text(int id, size_t maxChars) {
    // The buffer is capped at 4096 characters plus a terminator; maxChars 10 gives 11 bytes and at
    // most 10 characters.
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
    // An index out of range sends -1, which clears the selection.
    const int line = index >= 0 && index < LineCount(id) ? index : -1;
    SendDlgItemMessageA(page_, id, IsDropList(id) ? CB_SETCURSEL : LB_SETCURSEL,
                        static_cast<WPARAM>(line), 0);
}

int DialogView::SelectedLine(int id) {
    const LRESULT line =
        SendDlgItemMessageA(page_, id, IsDropList(id) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    // CB_ERR and LB_ERR are -1, which also means no selection.
    return line < 0 ? -1 : static_cast<int>(line);
}

int DialogView::LineCount(int id) {
    const LRESULT count =
        SendDlgItemMessageA(page_, id, IsDropList(id) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    return count < 0 ? 0 : static_cast<int>(count);
}

void DialogView::Show(int id, bool shown) {
    ChangeScope changing(*this);
    ShowWindow(Control(id), shown ? SW_SHOW : SW_HIDE);
}

bool DialogView::Shown(int id) {
    // Reads only the control's own WS_VISIBLE bit, not whether its parents are shown.
    return (GetWindowLongA(Control(id), GWL_STYLE) & WS_VISIBLE) != 0;
}

void DialogView::FilterEdit(int id, EditFilter filter) {
    HWND edit = Control(id);
    if (edit == nullptr) return;
    SetPropA(edit, kFilterKind, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(filter)));
    // A later call only changes the filter kind; the previous procedure is stored once.
    if (GetPropA(edit, kPreviousProc) != nullptr) return;  // subclassed already
    const LONG_PTR previous = GetWindowLongPtrA(edit, GWLP_WNDPROC);
    SetPropA(edit, kPreviousProc, reinterpret_cast<HANDLE>(previous));
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditFilterProc));
}

void DialogView::UseFixedPitchFont(int id) {
    // A stock object: shared, never deleted.
    SendDlgItemMessageA(page_, id, WM_SETFONT,
                        reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), TRUE);
}

void DialogView::SetCaption(std::string_view text) {
    SetWindowTextA(page_, std::string(text).c_str());
}

std::string DialogView::Caption() {
    char text[512] = {};
    GetWindowTextA(page_, text, sizeof text);
    return text;
}

void DialogView::StartTimer(int timerId, uint32_t periodMs) {
    // The timer id comes back as wParam of WM_TIMER, which ForwardCommon hands to OnTimer.
    SetTimer(page_, static_cast<UINT_PTR>(timerId), periodMs, nullptr);
}

void DialogView::StopTimer(int timerId) { KillTimer(page_, static_cast<UINT_PTR>(timerId)); }

int DialogView::RunDialog(uint16_t templateId, ModalDialog& dialog) {
    // The binding lives on this stack frame, which lasts while DialogBoxParamA runs the modal
    // loop. The result is the value ModalDialogProc passes to EndDialog.
    DialogBinding binding{&dialog, {}};
    dialog.Open();
    const INT_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(platform::ModuleHandle()),
                                           MAKEINTRESOURCEA(templateId), page_, ModalDialogProc,
                                           reinterpret_cast<LPARAM>(&binding));
    return static_cast<int>(result);
}

void DialogView::CentreSheet() {
    HWND sheet = GetParent(page_);
    RECT frame;
    if (sheet == nullptr || !GetWindowRect(sheet, &frame)) return;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centres on the primary screen without resizing the sheet.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(sheet, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

// Posted to the sheet, so it is handled after the current message.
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
    // Reached only for a role no case names; the page is used.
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

namespace {

// The messages that pages and dialogs forward alike; false for the others.
bool ForwardCommon(Page& model, DialogView& view, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            // Notifications caused by the view's own changes are swallowed.
            if (view.Changing()) return true;
            const auto control = reinterpret_cast<HWND>(lParam);
            const int id = LOWORD(wParam);
            ControlEvent event = EventOf(control, HIWORD(wParam));
            // Enter and Escape report OK and Cancel without a button behind
            // them when the dialog has none.
            if (control == nullptr && HIWORD(wParam) == BN_CLICKED &&
                (id == IDOK || id == IDCANCEL)) {
                event = ControlEvent::Clicked;
            }
            model.OnCommand(view, id, event);
            return true;
        }
        case WM_TIMER:
            model.OnTimer(view, static_cast<int>(wParam));
            return true;
        case WM_DESTROY:
            model.OnDestroy(view);
            // Returns false so default handling of WM_DESTROY continues.
            return false;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            DrawnText drawn;
            if (model.TextToDraw(static_cast<int>(item->CtlID), drawn)) DrawOwnerText(*item, drawn);
            return true;
        }
        case WM_HELP: {
            const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
            // Only help for windows reaches the model; help for menus is ignored.
            if (help->iContextType == HELPINFO_WINDOW) model.OnHelpRequest(view, help->iCtrlId);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
        // For a property-sheet page, WM_INITDIALOG carries the PROPSHEETPAGEA, whose lParam holds
        // the binding.
        auto* binding = reinterpret_cast<PageBinding*>(sheetPage->lParam);
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(binding));
        binding->view.Attach(window);
        binding->page->OnCreate(binding->view);
        return TRUE;
    }
    auto* binding = reinterpret_cast<PageBinding*>(GetWindowLongPtrA(window, DWLP_USER));
    // Messages that come before WM_INITDIALOG or after WM_NCDESTROY find no binding and get
    // default handling.
    if (binding == nullptr) return FALSE;
    Page& page = *binding->page;
    DialogView& view = binding->view;
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        switch (header->code) {
            case PSN_SETACTIVE:
                page.OnSetActive(view);
                SetResult(window, 0);
                return TRUE;
            case PSN_KILLACTIVE:
                // FALSE lets the user leave the page.
                SetResult(window, FALSE);
                return TRUE;
            case PSN_APPLY:
                page.OnApply(view);
                // PSNRET_NOERROR accepts the apply.
                SetResult(window, PSNRET_NOERROR);
                return TRUE;
            case PSN_RESET:
                page.OnReset(view);
                return TRUE;
            default:
                return FALSE;
        }
    }
    const bool handled = ForwardCommon(page, view, message, wParam, lParam);
    // Cleared so that no later message reaches the binding.
    if (message == WM_NCDESTROY) SetWindowLongPtrA(window, DWLP_USER, 0);
    return handled ? TRUE : FALSE;
}

INT_PTR CALLBACK ModalDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogBinding* binding = nullptr;
    bool handled = false;
    if (message == WM_INITDIALOG) {
        binding = reinterpret_cast<DialogBinding*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(binding));
        binding->view.Attach(window);
        binding->dialog->OnCreate(binding->view);
        handled = true;
    } else {
        binding = reinterpret_cast<DialogBinding*>(GetWindowLongPtrA(window, DWLP_USER));
        if (binding == nullptr) return FALSE;
        handled = ForwardCommon(*binding->dialog, binding->view, message, wParam, lParam);
        if (message == WM_NCDESTROY) SetWindowLongPtrA(window, DWLP_USER, 0);
    }
    // The model ends the dialog once the message it handled is done with.
    const std::optional<int>& ended = binding->dialog->Ended();
    // Ending here, after the model's handler returns, covers OK and Cancel ended by
    // ModalDialog::OnCommand. Messages that destroy the window and windows already gone are
    // skipped.
    if (ended && message != WM_DESTROY && message != WM_NCDESTROY && IsWindow(window)) {
        EndDialog(window, *ended);
    }
    return handled ? TRUE : FALSE;
}

}  // namespace framework::sheet::win32
