/*
 * Drives the stations page: Fill rebuilds both lists from the live instance at creation, at each
 * activation and after every edit. A double-click edit or a capture changes the instance, then
 * Changed enables Sauver and Annuler; Sauver writes the module table, and Annuler copies both
 * tables back from the reference and disables both buttons.
 */
#include "stations_page.h"

#include <cstring>

#include "framework/driver.h"
#include "framework/host_abi.h"
#include "instance_settings.h"
#include "module_dialog.h"
#include "module_lines.h"
#include "network_start.h"
#include "page_ids.h"
#include "page_messages.h"

namespace sorvik::pages {
namespace {

using framework::sheet::ControlEvent;
using framework::sheet::PageView;

bool HostOnline() {
    const framework::HostContext* context = framework::CurrentContext();
    return context != nullptr && context->online == 1;
}

// The line to select again after a fill: the one selected, else the first.
int KeptLine(PageView& view, int list) {
    const int line = view.SelectedLine(list);
    return line < 0 ? 0 : line;
}

}  // namespace

void StationsPage::OnCreate(PageView& view) {
    Fill(view);
    view.Enable(kSaveButton, false);
    view.Enable(kUndoButton, false);
    // Nothing enables the capture button again, so it stays off for the page's life if the host
    // was online at creation.
    if (HostOnline()) view.Enable(kCaptureButton, false);
}

void StationsPage::OnSetActive(PageView& view) { Fill(view); }

void StationsPage::Fill(PageView& view) {
    // Selections are read before the lists are cleared; a list with none gets its first line.
    const int digital = KeptLine(view, kDigitalList);
    const int analog = KeptLine(view, kAnalogList);
    view.ClearLines(kDigitalList);
    view.ClearLines(kAnalogList);
    // One ModuleLines serves both lists and its bit and word counters run on, so each list must be
    // walked in ascending address order.
    ModuleLines lines(instance_);
    for (int line = 0; line < kDigitalLines; ++line) {
        view.AddLine(kDigitalList, lines.NextDigital(DigitalAddress(line)));
    }
    for (int line = 0; line < kAnalogLines; ++line) {
        view.AddLine(kAnalogList, lines.NextAnalog(AnalogAddress(line)));
    }
    view.SelectLine(kDigitalList, digital);
    view.SelectLine(kAnalogList, analog);
}

void StationsPage::OnCommand(PageView& view, int id, ControlEvent event) {
    switch (id) {
        case kDigitalList:
        case kAnalogList:
            if (event == ControlEvent::DoubleClicked) EditModule(view, id);
            return;
        case kSaveButton:
            if (event != ControlEvent::Clicked) return;
            SaveModuleTable(instance_);
            view.Enable(kSaveButton, false);
            return;
        case kUndoButton:
            if (event == ControlEvent::Clicked) Restore(view);
            return;
        case kCaptureButton:
            if (event == ControlEvent::Clicked) Capture(view);
            return;
        default:
            return;
    }
}

// The dialog edits a copy; only OK brings its module table back.
void StationsPage::EditModule(PageView& view, int list) {
    const int line = view.SelectedLine(list);
    if (line < 0) return;
    SorvikInstance working = instance_;
    working.moduleIndex =
        static_cast<int32_t>(list == kDigitalList ? DigitalAddress(line) : AnalogAddress(line));
    ModuleDialog dialog(working);
    if (view.RunDialog(kModuleDialog, dialog) != framework::sheet::kDialogOk) return;
    // Only confmodule comes back from the copy.
    std::memcpy(instance_.confmodule, working.confmodule, kModuleAddresses);
    Fill(view);
    Changed(view);
}

void StationsPage::Capture(PageView& view) {
    PageMessages owner(view);
    // A failed capture leaves lists and buttons untouched.
    if (!CaptureConfiguration(owner, instance_, framework::SheetIndex())) return;
    Changed(view);
    Fill(view);
}

void StationsPage::Restore(PageView& view) {
    // Both tables return, though Sauver writes only the module table.
    std::memcpy(instance_.confstation, reference_.confstation, kStationEntries);
    std::memcpy(instance_.confmodule, reference_.confmodule, kModuleAddresses);
    view.Enable(kUndoButton, false);
    view.Enable(kSaveButton, false);
    Fill(view);
}

void StationsPage::Changed(PageView& view) {
    view.Enable(kUndoButton, true);
    view.Enable(kSaveButton, true);
}

void StationsPage::OnApply(PageView& view) {
    // An enabled Sauver marks unsaved module edits; a No answer leaves them unsaved.
    if (view.Enabled(kSaveButton) && AskOnPage(view, kSaveModulesQuestion)) {
        SaveModuleTable(instance_);
    }
}

}  // namespace sorvik::pages
