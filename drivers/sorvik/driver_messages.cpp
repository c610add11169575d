/*
 * Fills message boxes from the string table. ShowText loads a text and passes it to an owner, and
 * OwnerWindow shows it through the platform with its window as owner. ShowCaptureFailed splices
 * the card address into string 20, and AskStartQuestion asks a Yes/No question owned by the active
 * window.
 */
#include "driver_messages.h"

#include <cstdio>
#include <cstring>

#include "platform/messages.h"
#include "platform/resources.h"

namespace sorvik {
namespace {

constexpr int kTextSize = 512;

// The one place holder of string 20, replaced without handing a text from
// the string table to printf as its format.
constexpr const char* kAddressHolder = "%.3X";

}  // namespace

platform::MessageAnswer OwnerWindow::Show(const char* text, const char* caption,
                                          platform::MessageIcon icon,
                                          platform::MessageButtons buttons) {
    return platform::ShowOwnedMessage(window_, text, caption, icon, buttons);
}

platform::MessageAnswer ShowText(MessageOwner& owner, TextId id, platform::MessageIcon icon,
                                 platform::MessageButtons buttons) {
    char text[kTextSize];
    platform::LoadStringResource(id, text, kTextSize);
    return owner.Show(text, kMessageCaption, icon, buttons);
}

void ShowCaptureFailed(MessageOwner& owner, int32_t address) {
    char pattern[kTextSize];
    platform::LoadStringResource(kCaptureFailedText, pattern, kTextSize);
    char digits[16];
    // The address as at least three upper-case hex digits, for example 0x2A0 gives "2A0".
    std::snprintf(digits, sizeof digits, "%.3X", static_cast<unsigned>(address));
    char text[kTextSize + 16];
    // The holder is searched for as plain text; when it is absent the pattern is shown as it
    // stands.
    const char* holder = std::strstr(pattern, kAddressHolder);
    if (holder == nullptr) {
        std::snprintf(text, sizeof text, "%s", pattern);
    } else {
        // The text before the holder, then the digits, then the rest after the holder; the buffer
        // keeps 16 spare bytes for the digits.
        std::snprintf(text, sizeof text, "%.*s%s%s", static_cast<int>(holder - pattern), pattern,
                      digits, holder + std::strlen(kAddressHolder));
    }
    owner.Show(text, kMessageCaption, platform::MessageIcon::Information,
               platform::MessageButtons::Ok);
}

bool AskStartQuestion(TextId id) {
    char text[kTextSize];
    platform::LoadStringResource(id, text, kTextSize);
    platform::Beep();
    return platform::ShowOwnedMessage(
               platform::ActiveWindow(), text, kStartQuestionCaption, platform::MessageIcon::None,
               platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}

}  // namespace sorvik
