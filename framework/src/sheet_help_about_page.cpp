/*
 * Runs the help/about page of a sheet from its definition_. OnCreate hides the help button when it
 * is not to be shown and fills the note control. TextToDraw supplies the version text to the
 * owner-drawn button. A click on the help button opens the help contents.
 */
#include <cstdio>

#include "framework/sheet/help_about_page.h"
#include "platform/resources.h"

namespace framework::sheet {

void HelpAboutPage::OnCreate(PageView& view) {
    if (!definition_.helpButtonShown) view.Show(definition_.helpButtonId, false);
    // A noteId of -1 means the page has no note control.
    if (definition_.noteId == -1) return;
    char note[kVersionTextSize];
    platform::LoadStringResource(definition_.noteTextId, note, sizeof note);
    view.SetText(definition_.noteId, note);
}

std::string HelpAboutPage::VersionText() const {
    char text[kVersionTextSize];
    platform::LoadStringResource(definition_.textId, text, sizeof text);
    char version[32];
    // Major 2 and minor 5 give " 2.05", appended to the text resource.
    std::snprintf(version, sizeof version, " %d.%.2d", definition_.major, definition_.minor);
    return std::string(text) + version;
}

bool HelpAboutPage::TextToDraw(int id, DrawnText& out) {
    if (id != definition_.drawnButtonId) return false;
    // The text is drawn at the control's top-left corner, with no offset.
    out = {VersionText(), 0, 0};
    return true;
}

// Left empty, so this page shows no context-help popups as Page::OnHelpRequest would.
void HelpAboutPage::OnHelpRequest(PageView&, int) {}

void HelpAboutPage::OnCommand(PageView& view, int id, ControlEvent event) {
    if (id != definition_.helpButtonId || event != ControlEvent::Clicked) return;
    view.Help(definition_.helpOwner, id, platform::HelpCommand::Contents, 0);
}

}  // namespace framework::sheet
