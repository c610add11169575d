// The module dialog: whether one digital module address, or one analog group
// of four addresses, carries an input module and an output module. It edits
// a working copy of the instance whose moduleIndex names the address; OK
// ends it with 1, "Annuler" with 2.
#pragma once

#include "framework/sheet/modal_dialog.h"
#include "sorvik_instance.h"

namespace sorvik::pages {

class ModuleDialog : public framework::sheet::ModalDialog {
public:
    explicit ModuleDialog(SorvikInstance& working) : working_(working) {}

    void OnCreate(framework::sheet::PageView& view) override;
    void OnCommand(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;

private:
    // Sets or clears bits on the dialog's address (a digital one) or on the
    // four addresses of its group (an analog one).
    void Mark(uint8_t bits, bool set);

    SorvikInstance& working_;
};

}  // namespace sorvik::pages
