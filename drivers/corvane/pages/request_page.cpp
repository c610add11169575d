/*
 * Drives a list page over one table of the live instance. OnCreate fills the list and disables
 * "Modifier", and OnCommand opens the editor on a double-click or the button, then sets the button
 * from the selection. Edit runs the request dialog on the selected request in place, keeping a
 * copy to put back if the dialog is cancelled.
 */
#include "request_page.h"

#include "framework/sheet/page_view.h"
#include "page_ids.h"
#include "page_messages.h"
#include "platform/resources.h"
#include "request_dialog.h"
#include "request_line.h"

namespace corvane::pages {

using framework::sheet::ControlEvent;
using framework::sheet::PageView;

const RequestPageDefinition kReadPage{FunctionTable::Read, kReadList, kReadEditButton,
                                      kReadRequestDialog};
const RequestPageDefinition kWritePage{FunctionTable::Write, kWriteList, kWriteEditButton,
                                       kWriteRequestDialog};

void RequestPage::OnCreate(PageView& view) {
    Fill(view);
    view.Enable(definition_.editButtonId, false);
}

void RequestPage::Fill(PageView& view) {
    view.ClearLines(definition_.listId);
    view.UseFixedPitchFont(definition_.listId);
    view.UseFixedPitchFont(kHeaderLine);
    char header[128];
    platform::LoadStringResource(kHeaderText, header, sizeof header);
    view.SetText(kHeaderLine, header);
    for (size_t i = 0; i < kRequestsPerTable; ++i) {
        view.AddLine(definition_.listId, RequestLine(i, requests_[i], definition_.table));
    }
}

void RequestPage::OnCommand(PageView& view, int id, ControlEvent event) {
    if ((id == definition_.listId && event == ControlEvent::DoubleClicked) ||
        (id == definition_.editButtonId && event == ControlEvent::Clicked)) {
        Edit(view);
    }
    // Runs after each command, the edit included, so the button follows the selection whatever the
    // event was.
    view.Enable(definition_.editButtonId, view.SelectedLine(definition_.listId) >= 0);
}

void RequestPage::Edit(PageView& view) {
    const int line = view.SelectedLine(definition_.listId);
    // The list holds kRequestsPerTable lines, so a selection outside them leaves nothing to edit.
    if (line < 0 || static_cast<size_t>(line) >= kRequestsPerTable) return;
    if (!ExecutorStopped()) {
        ShowError(view, kNotStoppedText);
        return;
    }
    ExchangeRequest& request = requests_[line];
    // The dialog writes straight into request, so this copy is the only way back to the request as
    // it was.
    const ExchangeRequest kept = request;
    RequestDialog dialog(definition_.table, request);
    const int ended = view.RunDialog(definition_.dialogId, dialog);
    if (ended == kEndedCancelled) {
        request = kept;
    } else if (ended == kEndedEmpty || ended == kEndedChecked) {
        Fill(view);
        view.SelectLine(definition_.listId, line);  // the edited line stays in view
    }
}

}  // namespace corvane::pages
