// The message boxes of the driver's operations (the settings check, the
// capture) shown by a page: owned by the page's window, through its view.
#pragma once

#include "driver_messages.h"
#include "framework/sheet/page_view.h"

namespace sorvik::pages {

class PageMessages final : public MessageOwner {
public:
    explicit PageMessages(framework::sheet::PageView& view) : view_(view) {}
    platform::MessageAnswer Show(const char* text, const char* caption, platform::MessageIcon icon,
                                 platform::MessageButtons buttons) override {
        return view_.Message(framework::sheet::WindowRole::Page, text, caption, icon, buttons);
    }

private:
    framework::sheet::PageView& view_;
};

// A Yes/No question of the string table, captioned "SORVIK", owned by the
// page. True for Yes.
inline bool AskOnPage(framework::sheet::PageView& view, TextId question) {
    PageMessages owner(view);
    return ShowText(owner, question, platform::MessageIcon::Question,
                    platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}

}  // namespace sorvik::pages
