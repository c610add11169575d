// What every sheet shares: the caption scheme, the page titles, and what a
// page does with a notification it has no rule for.
#include <cstdio>
#include <vector>

#include "framework/sheet/modal_dialog.h"
#include "framework/sheet/page.h"
#include "framework/sheet/sheet.h"
#include "platform/resources.h"

namespace framework::sheet {

// These defaults ignore the notification.
void Page::OnCommand(PageView&, int, ControlEvent) {}
void Page::OnSetActive(PageView&) {}
void Page::OnApply(PageView&) {}
void Page::OnReset(PageView&) {}
void Page::OnTimer(PageView&, int) {}
void Page::OnDestroy(PageView&) {}
bool Page::TextToDraw(int, DrawnText&) { return false; }

void Page::OnHelpRequest(PageView& view, int id) {
    // Controls with id -1 get no help. Others show a context popup keyed by their own id.
    if (id == -1) return;
    view.Help(WindowRole::Control, id, platform::HelpCommand::ContextPopup,
              static_cast<uint32_t>(id));
}

void ModalDialog::OnCommand(PageView&, int id, ControlEvent event) {
    if (event != ControlEvent::Clicked) return;
    // OK and Cancel clicks end the dialog with the button's id as its result.
    if (id == kDialogOk || id == kDialogCancel) End(id);
}

std::string SheetCaption(const SheetDefinition& sheet, uint32_t instanceNumber) {
    // A captionSize of 0 still gives a 1-byte buffer. Instance 3 appends " - # 3" to the caption.
    std::vector<char> text(sheet.captionSize != 0 ? sheet.captionSize : 1);
    platform::LoadStringResource(sheet.captionId, text.data(), static_cast<int>(text.size()));
    char number[24];
    std::snprintf(number, sizeof number, " - # %d", static_cast<int>(instanceNumber));
    return std::string(text.data()) + number;
}

std::string PageTitle(const PageDefinition& page) {
    char title[kPageTitleSize];
    platform::LoadStringResource(page.titleId, title, sizeof title);
    return title;
}

}  // namespace framework::sheet
