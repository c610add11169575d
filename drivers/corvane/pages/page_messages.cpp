/*
 * Backs the two checks shared by the request pages and dialogs: whether the host's executor is
 * stopped, read from the current host context, and how an error text is shown in a box owned by
 * the page.
 */
#include "page_messages.h"

#include "framework/driver.h"
#include "page_ids.h"
#include "platform/resources.h"

namespace corvane::pages {

bool ExecutorStopped() {
    const framework::HostContext* context = framework::CurrentContext();
    return context == nullptr || context->runState == framework::kRunStateStopped;
}

void ShowError(framework::sheet::PageView& view, uint32_t textId) {
    char text[256];
    char caption[kCaptionSize];
    // Each string is cut to its buffer: 256 characters for the text, kCaptionSize for the caption.
    platform::LoadStringResource(textId, text, sizeof text);
    platform::LoadStringResource(kCaptionText, caption, sizeof caption);
    view.Message(framework::sheet::WindowRole::Page, text, caption, platform::MessageIcon::Error,
                 platform::MessageButtons::Ok);
}

}  // namespace corvane::pages
