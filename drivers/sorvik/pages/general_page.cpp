/*
 * Edits the general settings of a live SorvikInstance through a sheet page. Fill writes every
 * control from the record. OnCommand passes each control report to Take, which stores a value only
 * when it parses and differs, then enables Save and Undo. Save runs CheckSettings with a callback
 * that refills the page after each correction, then writes the general group. Undo copies the
 * general fields back from the reference copy.
 */
#include "general_page.h"

#include <cstdio>
#include <optional>
#include <string>

#include "check_settings.h"
#include "framework/sheet/field_text.h"
#include "instance_settings.h"
#include "page_ids.h"
#include "page_messages.h"
#include "sorvik_settings.h"

namespace sorvik::pages {
namespace {

using framework::sheet::ControlEvent;
using framework::sheet::PageView;

constexpr size_t kLongestNumber = 32;   // characters read from an edit
constexpr size_t kMarkedStations = 31;  // entries the station count marks

// The edits of the 16-bit fields, each with its field.
struct WordField {
    int id;
    uint16_t SorvikInstance::*field;
};
// Pairs each edit with the 16-bit field it shows, so Fill and Take handle the five host-variable
// edits in one loop.
constexpr WordField kWordFields[] = {
    {kStatusWordEdit, &SorvikInstance::worderr},
    {kFirstInputEdit, &SorvikInstance::boolinp},
    {kFirstOutputEdit, &SorvikInstance::boolout},
    {kFirstAnalogInputEdit, &SorvikInstance::wordinp},
    {kFirstAnalogOutputEdit, &SorvikInstance::wordout},
};

std::string Unsigned(uint32_t value) { return std::to_string(value); }

std::string Address(int32_t address) {
    char text[16];
    // The card address as three or more upper-case hex digits, to match the hexadecimal filter set
    // on its edit.
    std::snprintf(text, sizeof text, "%.3X", static_cast<unsigned>(address));
    return text;
}

std::optional<uint32_t> DecimalOf(PageView& view, int id) {
    return framework::sheet::ParseUnsignedDecimal(view.Text(id, kLongestNumber));
}

// n stations: entries 0 to n - 2 marked programmed, the others up to 30
// cleared; entry 31 (the card's own answer) is left alone.
void MarkStations(SorvikInstance& instance) {
    for (size_t i = 0; i < kMarkedStations; ++i) {
        // For 3 stations, i + 2 <= 3 holds for entries 0 and 1, which get 0xF0; entries 2 to 30
        // get 0.
        instance.confstation[i] =
            static_cast<int64_t>(i) + 2 <= int64_t{instance.nbstation} ? 0xF0 : 0x00;
    }
}

// The page shown again after each value the check corrects.
struct RefreshTarget {
    GeneralPage* page;
    PageView* view;
    // Takes the target as void* so CheckSettings can call back through a plain function pointer.
    static void Run(void* target) {
        auto* t = static_cast<RefreshTarget*>(target);
        t->page->Fill(*t->view);
    }
};

bool CheckOnPage(GeneralPage& page, PageView& view, SorvikInstance& instance) {
    // The check's messages go through the page's view.
    PageMessages owner(view);
    RefreshTarget target{&page, &view};
    return CheckSettings(owner, instance, {&RefreshTarget::Run, &target});
}

}  // namespace

void GeneralPage::OnCreate(PageView& view) {
    view.CentreSheet();
    view.CancelToClose();
    Fill(view);
    // Save and Undo start disabled until a field is taken.
    view.Enable(kSaveButton, false);
    view.Enable(kUndoButton, false);
    view.FilterHexadecimal(kAddressEdit);
}

void GeneralPage::OnSetActive(PageView& view) { Fill(view); }

void GeneralPage::Fill(PageView& view) {
    const SorvikInstance& r = instance_;
    view.SetText(kStationCountEdit, Unsigned(static_cast<uint32_t>(r.nbstation)));
    // The speed lines are added only while the list is empty, so repeated fills do not duplicate
    // them.
    if (view.LineCount(kSpeedList) == 0) {
        for (int32_t code = 0; code < kSpeedCodes; ++code)
            view.AddLine(kSpeedList, SpeedLabel(code));
    }
    // baud is stored as the line number in the speed list.
    view.SelectLine(kSpeedList, r.baud);
    view.SetText(kAddressEdit, Address(r.adr));
    view.SetChecked(kWatchdogCheck, r.usewd != 0);
    view.SetText(kWatchdogEdit, Unsigned(static_cast<uint32_t>(r.wd)));
    // The time edit and its unit are usable only while the watchdog box is checked.
    view.Enable(kWatchdogEdit, r.usewd != 0);
    view.Enable(kWatchdogUnit, r.usewd != 0);
    for (const WordField& f : kWordFields) view.SetText(f.id, Unsigned(r.*f.field));
}

// Every report of a control is looked at, not only a change of its content:
// a value is taken when it reads and differs from the field.
void GeneralPage::OnCommand(PageView& view, int id, ControlEvent event) {
    if (id == kSaveButton || id == kUndoButton) {
        // The buttons act on clicks only; their other reports are ignored.
        if (event != ControlEvent::Clicked) return;
        if (id == kSaveButton) return SaveChecked(view);
        return Restore(view);
    }
    if (Take(view, id)) {
        view.Enable(kSaveButton, true);
        view.Enable(kUndoButton, true);
    }
}

bool GeneralPage::Take(PageView& view, int id) {
    SorvikInstance& r = instance_;
    switch (id) {
        case kStationCountEdit: {
            const auto value = DecimalOf(view, id);
            if (!value) return false;
            const uint16_t count = static_cast<uint16_t>(*value);
            // A count of 0 is refused; a new count re-marks the station entries.
            if (count == 0 || count == r.nbstation) return false;
            r.nbstation = count;
            MarkStations(r);
            return true;
        }
        case kSpeedList: {
            const int line = view.SelectedLine(id);
            // -1 means no line is selected.
            if (line < 0 || line == r.baud) return false;
            r.baud = line;
            return true;
        }
        case kAddressEdit: {
            const auto value = framework::sheet::ParseHexadecimal(view.Text(id, kLongestNumber));
            if (!value || static_cast<int32_t>(*value) == r.adr) return false;
            r.adr = static_cast<int32_t>(*value);
            return true;
        }
        case kWatchdogCheck:
            // Taken at every report: the time edit follows at once.
            r.usewd = view.Checked(id) ? 1 : 0;
            // The refill enables or disables the time edit to follow the box.
            Fill(view);
            return true;
        case kWatchdogEdit: {
            const auto value = DecimalOf(view, id);
            if (!value || static_cast<uint16_t>(*value) == r.wd) return false;
            r.wd = static_cast<uint16_t>(*value);
            return true;
        }
        default:
            break;
    }
    // The remaining ids are looked up among the word edits; an unknown id takes nothing.
    for (const WordField& f : kWordFields) {
        if (f.id != id) continue;
        const auto value = DecimalOf(view, id);
        if (!value || static_cast<uint16_t>(*value) == r.*f.field) return false;
        r.*f.field = static_cast<uint16_t>(*value);
        return true;
    }
    return false;
}

void GeneralPage::SaveChecked(PageView& view) {
    // A failed check saves nothing and leaves Save enabled.
    if (!CheckOnPage(*this, view, instance_)) return;
    SaveGeneralSettings(instance_);
    // Undo stays enabled, so the opening values can still be brought back after a save.
    view.Enable(kSaveButton, false);
}

void GeneralPage::Restore(PageView& view) {
    SorvikInstance& r = instance_;
    const SorvikInstance& from = reference_;
    // Only the general fields are copied back; the station and module tables keep their current
    // entries.
    r.usewd = from.usewd;
    r.wd = from.wd;
    r.baud = from.baud;
    r.nbstation = from.nbstation;
    r.adr = from.adr;
    r.boolinp = from.boolinp;
    r.boolout = from.boolout;
    r.wordinp = from.wordinp;
    r.wordout = from.wordout;
    r.worderr = from.worderr;
    Fill(view);
    view.Enable(kSaveButton, false);
    view.Enable(kUndoButton, false);
}

void GeneralPage::OnApply(PageView& view) {
    // Runs only when a taken change is still unsaved and AskOnPage returns true for the save
    // question.
    if (!view.Enabled(kSaveButton) || !AskOnPage(view, kSaveGeneralQuestion)) return;
    if (CheckOnPage(*this, view, instance_)) SaveGeneralSettings(instance_);
}

}  // namespace sorvik::pages
