#include <cstdio>

#include "framework/sheet/help_about_page.h"
#include "platform/resources.h"

namespace framework::sheet {

void HelpAboutPage::OnCreate(PageView& view) {
    if (!spec_.helpButtonShown) view.Show(spec_.helpButtonId, false);
    if (spec_.noteId == -1) return;
    char note[kVersionTextSize];
    platform::LoadStringResource(spec_.noteTextId, note, sizeof note);
    view.SetText(spec_.noteId, note);
}

std::string HelpAboutPage::VersionText() const {
    char text[kVersionTextSize];
    platform::LoadStringResource(spec_.textId, text, sizeof text);
    char version[32];
    std::snprintf(version, sizeof version, " %d.%.2d", spec_.major, spec_.minor);
    return std::string(text) + version;
}

bool HelpAboutPage::TextToDraw(int id, DrawnText& out) {
    if (id != spec_.drawnButtonId) return false;
    out = {VersionText(), 0, 0};
    return true;
}

void HelpAboutPage::OnHelpRequest(PageView&, int) {}

void HelpAboutPage::OnCommand(PageView& view, int id, ControlEvent event) {
    if (id != spec_.helpButtonId || event != ControlEvent::Clicked) return;
    view.Help(spec_.helpOwner, id, platform::HelpCommand::Contents, 0);
}

}  // namespace framework::sheet
