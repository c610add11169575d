// The last page of every sheet: the driver's name and version on an
// owner-drawn button, and a button that opens the driver's help file. A
// driver's variant may hide that button (it then never shows, though Enter
// still presses it as the default button) and may put a fixed text of its
// string table into a static text of the page.
#pragma once

#include <cstdint>

#include "framework/sheet/page.h"

namespace framework::sheet {

struct HelpAboutDefinition {
    int drawnButtonId;  // the owner-drawn button that shows the version
    uint32_t textId;    // string table text put before the version
    int major;          // version, shown " %d.%.2d"
    int minor;
    int helpButtonId;             // opens the help file's contents
    WindowRole helpOwner;         // the window that owns the help (Sheet or Page)
    bool helpButtonShown = true;  // false: hidden (defined without the visible style)
    int noteId = -1;              // a static text that shows noteTextId; -1: none
    uint32_t noteTextId = 0;
};

inline constexpr uint32_t kVersionTextSize = 200;  // bytes read of the text (and of the note)

class HelpAboutPage : public Page {
public:
    explicit HelpAboutPage(const HelpAboutDefinition& definition) : definition_(definition) {}

    void OnCreate(PageView& view) override;
    void OnCommand(PageView& view, int id, ControlEvent event) override;
    // The text of the owner-drawn button, at its top-left corner.
    bool TextToDraw(int id, DrawnText& out) override;
    // This page answers help requests on its controls with nothing.
    void OnHelpRequest(PageView& view, int id) override;

    // "<text> <major>.<minor, two digits>", e.g. "Driver Tavrin 1.01".
    std::string VersionText() const;

private:
    HelpAboutDefinition definition_;
};

}  // namespace framework::sheet
