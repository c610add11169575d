// The stations page: the module table as two lists (digital addresses,
// analog groups), each line opening the module dialog on a double click;
// "Sauver" writes the module table, "Annuler" brings back the tables the
// sheet opened with, and "Lire la configuration réelle" captures what the
// card reports.
#pragma once

#include "framework/sheet/page.h"
#include "sorvik_instance.h"

namespace sorvik::pages {

class StationsPage : public framework::sheet::Page {
public:
    // instance: the live record; reference: its copy from the sheet's opening.
    StationsPage(SorvikInstance& instance, const SorvikInstance& reference)
        : instance_(instance), reference_(reference) {}

    void OnCreate(framework::sheet::PageView& view) override;
    void OnCommand(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;
    void OnSetActive(framework::sheet::PageView& view) override;
    void OnApply(framework::sheet::PageView& view) override;

private:
    // Both lists from the instance, keeping the line selected in each.
    void Fill(framework::sheet::PageView& view);
    void EditModule(framework::sheet::PageView& view, int list);
    void Capture(framework::sheet::PageView& view);
    void Restore(framework::sheet::PageView& view);
    void Changed(framework::sheet::PageView& view);

    SorvikInstance& instance_;
    const SorvikInstance& reference_;
};

}  // namespace sorvik::pages
