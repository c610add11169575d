/*
 * Edits, in a modal dialog, the input and output marks of the module address named by
 * working_.moduleIndex. OnCreate checks the boxes from the current byte and adds the address to
 * the caption. Each click on a box sets or clears the matching type bit through Mark, and other
 * reports go to the base dialog.
 */
#include "module_dialog.h"

#include <cstdio>

#include "module_lines.h"
#include "page_ids.h"

namespace sorvik::pages {
namespace {

using framework::sheet::ControlEvent;
using framework::sheet::PageView;

// The bits a check box sets: digital (below 128) or analog type, input
// (low half) or output (high half).
constexpr uint8_t kDigitalInput = 0x01;
constexpr uint8_t kDigitalOutput = 0x10;
constexpr uint8_t kAnalogInput = 0x02;
constexpr uint8_t kAnalogOutput = 0x20;

bool IsAnalog(uint32_t address) { return address >= kFirstAnalogAddress; }

}  // namespace

void ModuleDialog::OnCreate(PageView& view) {
    // The modulo keeps any moduleIndex inside the module table.
    const uint32_t address = static_cast<uint32_t>(working_.moduleIndex) % kModuleAddresses;
    const uint8_t module = working_.confmodule[address];
    view.SetChecked(kInputModuleCheck, InputType(module) != kNoModule);
    view.SetChecked(kOutputModuleCheck, OutputType(module) != kNoModule);
    char number[16];
    if (IsAnalog(address)) {
        // An analog group shows its range: address 0x84 gives "84 - 87".
        std::snprintf(number, sizeof number, "%.2X - %.2X", address, address + 3);
    } else {
        std::snprintf(number, sizeof number, "%.2X", address);
    }
    view.SetCaption(view.Caption() + number);
}

void ModuleDialog::OnCommand(PageView& view, int id, ControlEvent event) {
    const bool analog = IsAnalog(static_cast<uint32_t>(working_.moduleIndex) % kModuleAddresses);
    if (event == ControlEvent::Clicked && id == kInputModuleCheck) {
        return Mark(analog ? kAnalogInput : kDigitalInput, view.Checked(id));
    }
    if (event == ControlEvent::Clicked && id == kOutputModuleCheck) {
        return Mark(analog ? kAnalogOutput : kDigitalOutput, view.Checked(id));
    }
    ModalDialog::OnCommand(view, id, event);  // OK 1, "Annuler" 2
}

void ModuleDialog::Mark(uint8_t bits, bool set) {
    const uint32_t address = static_cast<uint32_t>(working_.moduleIndex) % kModuleAddresses;
    const uint32_t count = IsAnalog(address) ? kGroupAddresses : 1;
    // The end bound stops a group that would run past the last address.
    for (uint32_t a = address; a < address + count && a < kModuleAddresses; ++a) {
        uint8_t& module = working_.confmodule[a];
        // Only the given bits change: clearing 0x02 from 0x12 leaves 0x10.
        module = static_cast<uint8_t>(set ? module | bits : module & ~bits);
    }
}

}  // namespace sorvik::pages
