// The general settings page: station count, speed, card address, watchdog
// and the first host variables, edited in the live instance itself. "Sauver"
// writes the general half of the settings at once; "Annuler" brings back
// the values the sheet opened with.
#pragma once

#include "framework/sheet/page.h"
#include "sorvik_instance.h"

namespace sorvik::pages {

class GeneralPage : public framework::sheet::Page {
public:
    // instance: the live record; reference: its copy from the sheet's opening.
    GeneralPage(SorvikInstance& instance, const SorvikInstance& reference)
        : instance_(instance), reference_(reference) {}

    void OnCreate(framework::sheet::PageView& view) override;
    void OnCommand(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;
    void OnSetActive(framework::sheet::PageView& view) override;
    void OnApply(framework::sheet::PageView& view) override;

    // Every control from the instance (the speed list's lines only once).
    void Fill(framework::sheet::PageView& view);

private:
    // A control's report that changed a field (false: nothing taken).
    bool Take(framework::sheet::PageView& view, int id);
    void SaveChecked(framework::sheet::PageView& view);
    void Restore(framework::sheet::PageView& view);

    SorvikInstance& instance_;
    const SorvikInstance& reference_;
};

}  // namespace sorvik::pages
