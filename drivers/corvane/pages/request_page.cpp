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

const RequestPageSpec kReadPage{FunctionTable::Read, kReadList, kReadEditButton,
                                kReadRequestDialog};
const RequestPageSpec kWritePage{FunctionTable::Write, kWriteList, kWriteEditButton,
                                 kWriteRequestDialog};

void RequestPage::OnCreate(PageView& view) {
    Fill(view);
    view.Enable(spec_.editButtonId, false);
}

void RequestPage::Fill(PageView& view) {
    view.ClearLines(spec_.listId);
    view.UseFixedPitchFont(spec_.listId);
    view.UseFixedPitchFont(kHeaderLine);
    char header[128];
    platform::LoadStringResource(kHeaderText, header, sizeof header);
    view.SetText(kHeaderLine, header);
    for (size_t i = 0; i < kRequestsPerTable; ++i) {
        view.AddLine(spec_.listId, RequestLine(i, requests_[i], spec_.table));
    }
}

void RequestPage::OnCommand(PageView& view, int id, ControlEvent event) {
    if ((id == spec_.listId && event == ControlEvent::DoubleClicked) ||
        (id == spec_.editButtonId && event == ControlEvent::Clicked)) {
        Edit(view);
    }
    view.Enable(spec_.editButtonId, view.SelectedLine(spec_.listId) >= 0);
}

void RequestPage::Edit(PageView& view) {
    const int line = view.SelectedLine(spec_.listId);
    if (line < 0 || static_cast<size_t>(line) >= kRequestsPerTable) return;
    if (!ExecutorStopped()) {
        ShowError(view, kNotStoppedText);
        return;
    }
    ExchangeRequest& request = requests_[line];
    const ExchangeRequest kept = request;
    RequestDialog dialog(spec_.table, request);
    const int ended = view.RunDialog(spec_.dialogId, dialog);
    if (ended == kEndedCancelled) {
        request = kept;
    } else if (ended == kEndedEmpty || ended == kEndedChecked) {
        Fill(view);
        view.SelectLine(spec_.listId, line);  // the edited line stays in view
    }
}

}  // namespace corvane::pages
