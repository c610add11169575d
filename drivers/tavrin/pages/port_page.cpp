/*
 * The port page edits the working record: each taken edit only enables "Appliquer". "Appliquer"
 * runs CheckPort and copies the settings into the live record. "Annuler" goes back to the
 * reference record's settings, and "Sauver" writes the live record. Confirming the sheet with
 * "Sauver" enabled checks again, copies the line settings and asks whether to save. Show always
 * draws from a record, so the page reflects what was applied.
 */
#include "port_page.h"

#include <cstdio>

#include "framework/sheet/field_text.h"
#include "instance_settings.h"
#include "page_ids.h"
#include "platform/resources.h"
#include "port_check.h"

namespace tavrin::pages {
namespace {

using framework::sheet::ControlEvent;
using framework::sheet::PageView;
using framework::sheet::WindowRole;

// A speed missing from kSpeeds gives -1, so no speed is selected.
int SpeedLine(int32_t speed) {
    for (size_t i = 0; i < kSpeeds.size(); ++i) {
        if (kSpeeds[i] == speed) return static_cast<int>(i);
    }
    return -1;
}

// Upper and lower case are accepted; the page itself writes lower case. Any other character gives
// 0, which matches no radio, so none is checked.
int ParityRadio(char parity) {
    switch (parity) {
        case 'N':
        case 'n':
            return kNoParityRadio;
        case 'O':
        case 'o':
            return kOddParityRadio;
        case 'E':
        case 'e':
            return kEvenParityRadio;
        default:
            return 0;
    }
}

}  // namespace

void PortPage::OnCreate(PageView& view) {
    view.ClearLines(kPortList);
    for (const char* name : kPortNames) view.AddLine(kPortList, name);
    view.ClearLines(kSpeedList);
    for (int32_t speed : kSpeeds) view.AddLine(kSpeedList, std::to_string(speed));
    Show(view, r_.working);
    view.Enable(kApplyButton, false);
    view.Enable(kUndoButton, false);
    view.Enable(kSaveButton, false);
}

void PortPage::Show(PageView& view, const TavrinInstance& record) {
    view.SelectLine(kSpeedList, SpeedLine(record.speed));
    const int parity = ParityRadio(record.parity);
    for (int radio : {kNoParityRadio, kOddParityRadio, kEvenParityRadio}) {
        view.SetChecked(radio, radio == parity);
    }
    // A port the list does not offer (COM9, none found) selects nothing.
    view.SelectLine(kPortList,
                    record.port >= 0 && record.port < static_cast<int32_t>(kPortNames.size())
                        ? record.port
                        : -1);
    view.SetChecked(kOneStopRadio, record.stop == 1);
    view.SetChecked(kTwoStopsRadio, record.stop == 2);
    view.SetText(kErrorWordEdit, std::to_string(record.errorWord));
}

// "Annuler" and "Sauver" wait for a successful "Appliquer".
void PortPage::Edited(PageView& view) { view.Enable(kApplyButton, true); }

void PortPage::OnCommand(PageView& view, int id, ControlEvent event) {
    TavrinInstance& w = r_.working;
    switch (id) {
        case kPortList:
            if (event != ControlEvent::Selected || view.SelectedLine(id) < 0) return;
            w.port = view.SelectedLine(id);
            return Edited(view);
        case kSpeedList:
            if (event != ControlEvent::Selected || view.SelectedLine(id) < 0) return;
            // The line indexes kSpeeds, the order OnCreate filled the list in.
            w.speed = kSpeeds[static_cast<size_t>(view.SelectedLine(id))];
            return Edited(view);
        case kNoParityRadio:
        case kOddParityRadio:
        case kEvenParityRadio:
            if (event != ControlEvent::Clicked) return;
            w.parity = id == kNoParityRadio ? 'n' : id == kOddParityRadio ? 'o' : 'e';
            return Edited(view);
        case kOneStopRadio:
        case kTwoStopsRadio:
            if (event != ControlEvent::Clicked) return;
            w.stop = id == kOneStopRadio ? 1 : 2;
            return Edited(view);
        case kErrorWordEdit: {
            if (event != ControlEvent::Changed) return;
            const auto value = framework::sheet::ParseUnsignedDecimal(view.Text(id, 32));
            // Cut to 16 bits, so 65536 becomes 0; a value equal to the current one is ignored.
            if (!value || static_cast<uint16_t>(*value) == w.errorWord) return;
            w.errorWord = static_cast<uint16_t>(*value);
            return Edited(view);
        }
        case kApplyButton:
            if (event == ControlEvent::Clicked) Apply(view);
            return;
        case kUndoButton:
            if (event == ControlEvent::Clicked) Restore(view);
            return;
        case kSaveButton:
            if (event != ControlEvent::Clicked) return;
            // Writes the live record, the settings last applied, not edits pending in the working
            // record.
            SavePortSettings(r_.live);
            view.Enable(kSaveButton, false);
            return;
        default:
            return;
    }
}

// The live record always names the port as it is open: a refused check
// leaves it as it was (the check reopened what it names, or touched nothing),
// even after an earlier "Appliquer" of this sheet.
void PortPage::Apply(PageView& view) {
    if (CheckPort(r_.working, r_.live, view)) {
        CopyPortSettings(r_.live, r_.working);
        view.Enable(kUndoButton, true);
        view.Enable(kSaveButton, true);
    }
    // The page shows the live record, so after a refused check it shows the settings in force
    // while the working record keeps the edits.
    Show(view, r_.live);
    view.Enable(kApplyButton, false);
}

// Back to the settings of the sheet's opening, checked against the port as it
// is open now (the live record), so that the port applied last is the one
// closed even when the page holds edits not yet applied.
void PortPage::Restore(PageView& view) {
    // The working record takes the opening settings first, so that CheckPort compares them with
    // the port open now.
    CopyPortSettings(r_.working, r_.reference);
    if (CheckPort(r_.working, r_.live, view)) {
        CopyPortSettings(r_.live, r_.reference);
    } else {
        char text[128];
        platform::LoadStringResource(kCannotRestoreText, text, sizeof text);
        view.Message(WindowRole::Sheet, text, "", platform::MessageIcon::Warning,
                     platform::MessageButtons::Ok);
    }
    Show(view, r_.live);
    view.Enable(kUndoButton, false);
    view.Enable(kSaveButton, false);
    view.Enable(kApplyButton, false);
}

void PortPage::OnApply(PageView& view) {
    // Runs only when "Sauver" is enabled, which a successful "Appliquer" does, and only when the
    // check still passes.
    if (!view.Enabled(kSaveButton) || !CheckPort(r_.working, r_.live, view)) return;
    TavrinInstance& live = r_.live;
    const TavrinInstance& w = r_.working;
    live.port = w.port;
    live.speed = w.speed;
    live.parity = w.parity;
    live.stop = w.stop;
    live.format = w.format;
    char question[128];
    platform::LoadStringResource(kSavePortQuestion, question, sizeof question);
    if (view.Message(WindowRole::Sheet, question, "", platform::MessageIcon::Question,
                     platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes) {
        SavePortSettings(live);
    }
}

bool PortPage::TextToDraw(int id, framework::sheet::DrawnText& out) {
    // Only the owner-drawn error word label gets its text from here, from the string table.
    if (id != kErrorWordLabel) return false;
    char text[64];
    platform::LoadStringResource(kErrorWordLabelText, text, sizeof text);
    out = {text, 1, 1};
    return true;
}

}  // namespace tavrin::pages
