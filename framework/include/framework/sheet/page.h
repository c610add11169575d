// A page of a configuration sheet, as a model without a toolkit: it owns its
// state and rules, shows them through a PageView and reacts to what the
// controls and the sheet report. The dialog procedure (Win32) and the text
// form (natively) only forward messages to it.
#pragma once

#include <string>

#include "framework/sheet/page_view.h"

namespace framework::sheet {

// What a control reports.
enum class ControlEvent : uint8_t {
    Changed,        // an edit's text changed
    Selected,       // the selection of a list or drop-down list changed
    Clicked,        // a push button, radio button or check box was clicked
    DoubleClicked,  // a line of a list was double-clicked
    Other,          // anything else (focus gained or lost, scrolling, ...)
};

// The text an owner-drawn control shows, drawn on one line with its top-left
// corner at (x, y) of the control.
struct DrawnText {
    std::string text;
    int x = 0;
    int y = 0;
};

class Page {
public:
    virtual ~Page() = default;

    // The page was created (the first time it is shown).
    virtual void OnCreate(PageView& view) = 0;
    // Control id reported event. Reports caused by the page's own changes to
    // its controls never arrive here.
    virtual void OnCommand(PageView& view, int id, ControlEvent event);
    // The sheet's notifications: the page is shown (PSN_SETACTIVE), the sheet
    // is confirmed (PSN_APPLY), cancelled or closed (PSN_RESET). Only pages
    // that were created receive them.
    virtual void OnSetActive(PageView& view);
    virtual void OnApply(PageView& view);
    virtual void OnReset(PageView& view);
    // Timer timerId (PageView::StartTimer) is due.
    virtual void OnTimer(PageView& view, int timerId);
    // The window is being destroyed (the sheet or dialog closes): the last
    // report the model gets from it.
    virtual void OnDestroy(PageView& view);
    // The text of owner-drawn control id; false: nothing to draw.
    virtual bool TextToDraw(int id, DrawnText& out);
    // A help request on control id (F1, WM_HELP). By default a control that
    // has an id (not -1) gets the pop-up of the help file's topic numbered as
    // the control, owned by the control.
    virtual void OnHelpRequest(PageView& view, int id);
};

}  // namespace framework::sheet
