/*
 * Implements the handlers of the demo sheet's pages and the entry that shows the sheet. LinesPage
 * sets up its controls when created and keeps its own list of lines. It refills the list control
 * from that list after each edit, opens a LineDialog on the selected line and applies the dialog's
 * result to that line. A timer counts ticks until the page is destroyed. LineDialog shows a
 * leading "*" as the mark checkbox and takes it off the edit text, and ShowSheet builds a
 * DemoSheet from the host's online flag and runs it.
 */
#include "demo_pages.h"

#include <cstdio>

#include "framework/sheet/page_view.h"
#include "platform/resources.h"

namespace sheetdemo {

using framework::sheet::ControlEvent;
using framework::sheet::EditFilter;
using framework::sheet::PageView;
using framework::sheet::WindowRole;

namespace {

// Reads a string resource through a fixed 100-byte buffer.
std::string LoadText(uint32_t id) {
    char text[100];
    platform::LoadStringResource(id, text, sizeof text);
    return text;
}

}  // namespace

void LineDialog::OnCreate(PageView& view) {
    view.SetCaption(view.Caption() + text_);
    // A leading "*" is the mark: "*pompe" checks kMarked and puts "pompe" in the edit, "pompe"
    // leaves it unchecked, and an empty text leaves it unchecked with an empty edit.
    view.SetChecked(kMarked, !text_.empty() && text_[0] == '*');
    view.SetText(kLineEdit, text_.empty() || text_[0] != '*' ? text_ : text_.substr(1));
}

void LineDialog::OnCommand(PageView& view, int id, ControlEvent event) {
    // "Vider" ends the dialog with 0 and leaves text_ unchanged; EditSelected clears the line on
    // that result.
    if (event == ControlEvent::Clicked && id == kEmptyButton) {
        End(0);
        return;
    }
    if (event == ControlEvent::Clicked && id == framework::sheet::kDialogOk) {
        const std::string typed = view.Text(kLineEdit, 40);
        if (typed.empty()) {  // refused: the dialog stays open
            view.Message(WindowRole::Page, "Le texte est vide.", "Ligne",
                         platform::MessageIcon::Error, platform::MessageButtons::Ok);
            return;
        }
        // Puts the mark back in front of the typed text: "vanne" typed with kMarked checked gives
        // "*vanne".
        text_ = (view.Checked(kMarked) ? "*" : "") + typed;
    }
    // OK, once text_ is updated, and every other command go on to ModalDialog's own handling.
    ModalDialog::OnCommand(view, id, event);
}

void LinesPage::OnCreate(PageView& view) {
    view.CentreSheet();
    view.CancelToClose();
    view.UseFixedPitchFont(kList);
    view.UseFixedPitchFont(kHeader);
    view.SetText(kHeader, LoadText(kHeaderText));
    // Three speeds, with the second one ("moyen") selected by the next line.
    for (const char* choice : {"lent", "moyen", "rapide"}) view.AddLine(kChoice, choice);
    view.SelectLine(kChoice, 1);
    view.FilterEdit(kHexEdit, EditFilter::Hexadecimal);
    view.FilterEdit(kDecimalEdit, EditFilter::Decimal);
    // Stopped again in OnDestroy.
    view.StartTimer(kTickTimer, kTickPeriodMs);
    Fill(view);
}

void LinesPage::Fill(PageView& view) {
    // The selection is read before the list is cleared and set again after the refill, so the same
    // row stays selected.
    const int selected = view.SelectedLine(kList);
    view.ClearLines(kList);
    for (size_t i = 0; i < lines_.size(); ++i) {
        char line[64];
        // Row numbers start at 1 and are padded to two columns for the fixed-pitch font: row 0
        // "pompe" becomes " 1  pompe".
        std::snprintf(line, sizeof line, "%2u  %s", static_cast<unsigned>(i + 1),
                      lines_[i].c_str());
        view.AddLine(kList, line);
    }
    view.SelectLine(kList, selected);
}

void LinesPage::EditSelected(PageView& view) {
    const int selected = view.SelectedLine(kList);
    // With no line selected there is nothing to edit.
    if (selected < 0) return;
    LineDialog dialog(lines_[static_cast<size_t>(selected)]);
    const int result = view.RunDialog(kLineDialog, dialog);
    // Result 1 takes the dialog's text, 0 empties the line, and any other result leaves the line
    // as it was; every result is shown in kResult.
    if (result == 1) lines_[static_cast<size_t>(selected)] = dialog.Text();
    if (result == 0) lines_[static_cast<size_t>(selected)].clear();
    char text[32];
    std::snprintf(text, sizeof text, "dialogue %d", result);
    view.SetText(kResult, text);
    Fill(view);
}

void LinesPage::OnCommand(PageView& view, int id, ControlEvent event) {
    const bool edit = (id == kEditButton && event == ControlEvent::Clicked) ||
                      (id == kList && event == ControlEvent::DoubleClicked);
    if (edit) EditSelected(view);
    // Runs after every command, so the edit button is enabled only while a line is selected.
    view.Enable(kEditButton, view.SelectedLine(kList) >= 0);
}

void LinesPage::OnTimer(PageView& view, int timerId) {
    if (timerId != kTickTimer) return;
    ++ticks_;
    view.SetText(kTicks, "ticks " + std::to_string(ticks_));
}

void LinesPage::OnDestroy(PageView& view) { view.StopTimer(kTickTimer); }

void StatusPage::OnCreate(PageView& view) { view.SetText(kStatusText, "en ligne"); }

// pages_ is declared before definition_, so it is built before definition_ takes it. The pages
// come in this order: lines, status (shown according to online), then help.
DemoSheet::DemoSheet(bool online)
    : helpAbout({.drawnButtonId = kVersionButton,
                 .textId = kVersionText,
                 .major = 1,
                 .minor = 2,
                 .helpButtonId = kHelpButton,
                 .helpOwner = WindowRole::Page,
                 .helpButtonShown = false,
                 .noteId = kHelpNote,
                 .noteTextId = kHelpNoteText}),
      pages_{{{kLinesDialog, kLinesTitle, &lines},
              {kStatusDialog, kStatusTitle, &status, online},
              {kHelpDialog, kHelpTitle, &helpAbout}}},
      definition_{kCaptionText, 100, pages_} {}

int32_t ShowSheet(framework::WindowHandle parent, framework::SheetContext* context,
                  uint32_t instanceNumber) {
    // Without a sheet context nothing is shown and -1 is returned.
    if (context == nullptr) return -1;
    const framework::HostContext* host = framework::CurrentContext();
    // Online only when a host context exists and its online field is exactly 1.
    DemoSheet sheet(host != nullptr && host->online == 1);
    return framework::sheet::RunSheet(parent, sheet.Definition(), instanceNumber);
}

}  // namespace sheetdemo
