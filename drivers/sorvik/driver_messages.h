// sorvik's message boxes: texts from its string table, captioned "SORVIK"
// (the start-up questions " Sorvik Initiatisation"), brought to the
// foreground.
#pragma once

#include <cstdint>

#include "platform/message_box.h"

namespace sorvik {

// String table ids (strings.inc).
enum TextId : uint32_t {
    kSaveGeneralQuestion = 6,
    kSaveModulesQuestion = 7,
    kCaptureQuestion = 9,
    kNoCardText = 10,
    kStationCountText = 11,
    kWatchdogText = 12,
    kCardAddressText = 13,
    kCaptureFailedText = 20,  // holds "%.3X" for the card's address
    kWordOutOfRangeText = 23,
    kInputOutOfRangeText = 24,
    kOutputOutOfRangeText = 25,
    kModulesDifferQuestion = 30,
    kStationsDifferQuestion = 31,
};

inline constexpr const char* kMessageCaption = "SORVIK";
inline constexpr const char* kStartQuestionCaption = " Sorvik Initiatisation";

// Who shows a message box: a window that owns it (Start: the active window),
// or a configuration page, which shows it through its own view.
class MessageOwner {
public:
    virtual ~MessageOwner() = default;
    virtual platform::MessageAnswer Show(const char* text, const char* caption,
                                         platform::MessageIcon icon,
                                         platform::MessageButtons buttons) = 0;
};

// A box owned by a window handle (nullptr: no owner), brought to the
// foreground.
class OwnerWindow final : public MessageOwner {
public:
    explicit OwnerWindow(void* window) : window_(window) {}
    platform::MessageAnswer Show(const char* text, const char* caption, platform::MessageIcon icon,
                                 platform::MessageButtons buttons) override;

private:
    void* window_;
};

// String id in a box captioned "SORVIK", shown by owner.
platform::MessageAnswer ShowText(MessageOwner& owner, TextId id, platform::MessageIcon icon,
                                 platform::MessageButtons buttons = platform::MessageButtons::Ok);

// String 20 with the card's address as three upper-case hexadecimal digits,
// information icon.
void ShowCaptureFailed(MessageOwner& owner, int32_t address);

// A start-up question (30 or 31): the default beep, then a Yes/No box
// without icon, owned by the active window. True for Yes.
bool AskStartQuestion(TextId id);

}  // namespace sorvik
