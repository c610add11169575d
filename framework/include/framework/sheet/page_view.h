// How a page model reaches its controls: by control id, through a view. The
// dialog page is one view (Win32), the text form another (natively), and a
// test's memory view a third; the page model never knows which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/sheet/field_text.h"
#include "platform/help.h"
#include "platform/message_box.h"

namespace framework::sheet {

class ModalDialog;

// The window that owns what a page or a dialog opens (a message box, a help
// window).
enum class WindowRole : uint8_t {
    Sheet,    // the property sheet around the pages
    Page,     // the page itself; in a modal dialog's view, the dialog
    Control,  // the control the request is about
};

class PageView {
public:
    virtual ~PageView() = default;

    // Edits, labels and buttons. Texts are in the library's string encoding
    // (UTF-8 natively, Windows-1252 on Windows).
    virtual void SetText(int id, std::string_view text) = 0;
    // At most maxChars characters of the control's text.
    virtual std::string Text(int id, size_t maxChars) = 0;

    // Radio buttons and check boxes.
    virtual void SetChecked(int id, bool checked) = 0;
    virtual bool Checked(int id) = 0;

    virtual void Enable(int id, bool enabled) = 0;
    virtual bool Enabled(int id) = 0;

    // List boxes and drop-down lists: their lines, and the one selected.
    virtual void ClearLines(int id) = 0;
    virtual void AddLine(int id, std::string_view text) = 0;
    // Selects line index; -1, or a line that does not exist, selects none.
    virtual void SelectLine(int id, int index) = 0;
    virtual int SelectedLine(int id) = 0;  // -1: none
    virtual int LineCount(int id) = 0;

    // Shown or hidden (a control defined without the visible style starts
    // hidden).
    virtual void Show(int id, bool shown) = 0;
    virtual bool Shown(int id) = 0;

    // From now on each character typed into edit id passes FilterTyped
    // (field_text.h) with this filter first; text put in otherwise (pasted)
    // is not filtered.
    virtual void FilterEdit(int id, EditFilter filter) = 0;
    void FilterHexadecimal(int id) { FilterEdit(id, EditFilter::Hexadecimal); }

    // The control (a list, a static text) drawn in the system's fixed-pitch
    // font, so that columns of text line up.
    virtual void UseFixedPitchFont(int id) = 0;

    // The caption of the view's own window: a modal dialog's title bar.
    virtual void SetCaption(std::string_view text) = 0;
    virtual std::string Caption() = 0;

    // A timer owned by this page or dialog: OnTimer(timerId) every periodMs
    // until it is stopped or the window is destroyed. Starting a running
    // timer again restarts it with the new period.
    virtual void StartTimer(int timerId, uint32_t periodMs) = 0;
    virtual void StopTimer(int timerId) = 0;

    // Runs dialog template templateId of the library's resources modally,
    // owned by this view's window, over model dialog; returns what the model
    // ended it with (ModalDialog::End), or -1 when it could not open.
    virtual int RunDialog(uint16_t templateId, ModalDialog& dialog) = 0;

    // The sheet around the page: centred on the screen (same size, shown);
    // its Cancel button turned into a Close button.
    virtual void CentreSheet() = 0;
    virtual void CancelToClose() = 0;

    // A message box owned by owner's window, brought to the foreground.
    virtual platform::MessageAnswer Message(WindowRole owner, const char* text, const char* caption,
                                            platform::MessageIcon icon,
                                            platform::MessageButtons buttons) = 0;
    // The driver's help file (helpPath), owned by owner's window; controlId
    // names the control for WindowRole::Control.
    virtual void Help(WindowRole owner, int controlId, platform::HelpCommand command,
                      uint32_t data) = 0;
};

}  // namespace framework::sheet
