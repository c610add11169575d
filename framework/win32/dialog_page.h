// A page of the property sheet as a Win32 dialog page, and a modal dialog
// opened from a page: the view over their controls and the dialog procedures
// that forward their messages to the models (Windows only).
#pragma once

#include <windows.h>

#include "framework/sheet/modal_dialog.h"
#include "framework/sheet/page.h"
#include "framework/sheet/page_view.h"

namespace framework::sheet::win32 {

class DialogView : public PageView {
public:
    void Attach(HWND page) { page_ = page; }
    HWND Window() const { return page_; }
    // True while the view changes a control for the page: the reports those
    // changes cause (an edit's EN_CHANGE) are not the user's.
    bool Changing() const { return changing_ != 0; }

    void SetText(int id, std::string_view text) override;
    std::string Text(int id, size_t maxChars) override;
    void SetChecked(int id, bool checked) override;
    bool Checked(int id) override;
    void Enable(int id, bool enabled) override;
    bool Enabled(int id) override;
    void ClearLines(int id) override;
    void AddLine(int id, std::string_view text) override;
    void SelectLine(int id, int index) override;
    int SelectedLine(int id) override;
    int LineCount(int id) override;
    void Show(int id, bool shown) override;
    bool Shown(int id) override;
    void FilterEdit(int id, EditFilter filter) override;
    void UseFixedPitchFont(int id) override;
    void SetCaption(std::string_view text) override;
    std::string Caption() override;
    void StartTimer(int timerId, uint32_t periodMs) override;
    void StopTimer(int timerId) override;
    int RunDialog(uint16_t templateId, ModalDialog& dialog) override;
    void CentreSheet() override;
    void CancelToClose() override;
    platform::MessageAnswer Message(WindowRole owner, const char* text, const char* caption,
                                    platform::MessageIcon icon,
                                    platform::MessageButtons buttons) override;
    void Help(WindowRole owner, int controlId, platform::HelpCommand command,
              uint32_t data) override;

private:
    struct ChangeScope;
    HWND Control(int id) const { return GetDlgItem(page_, id); }
    bool IsDropList(int id) const;
    HWND OwnerOf(WindowRole owner, int controlId) const;

    HWND page_ = nullptr;
    int changing_ = 0;
};

// What each page's dialog procedure finds through its PROPSHEETPAGE.
struct PageBinding {
    Page* page;
    DialogView view;
};

// What a modal dialog's procedure finds through DialogBoxParamA.
struct DialogBinding {
    ModalDialog* dialog;
    DialogView view;
};

INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ModalDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace framework::sheet::win32
