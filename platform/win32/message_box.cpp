/*
 * Maps the portable icon and button choices onto MessageBoxA styles and shows the box in the
 * foreground. It then maps the pressed button back to a MessageAnswer, and any other result,
 * including failure, becomes Failed.
 */
#include "platform/message_box.h"

#include <windows.h>

#include "system_messages.h"

namespace platform {

namespace {

UINT IconStyle(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return MB_ICONERROR;
        case MessageIcon::Information:
            return MB_ICONINFORMATION;
        case MessageIcon::Warning:
            return MB_ICONWARNING;
        case MessageIcon::Question:
            return MB_ICONQUESTION;
        case MessageIcon::None:
            return 0;
    }
    // Reached only for a value outside the enumeration, which gets no icon.
    return 0;
}

}  // namespace

MessageAnswer SystemShowMessage(void* owner, const char* text, const char* title, MessageIcon icon,
                                MessageButtons buttons) {
    const UINT style =
        MB_SETFOREGROUND | IconStyle(icon) | (buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK);
    switch (MessageBoxA(static_cast<HWND>(owner), text, title, style)) {
        case IDOK:
            return MessageAnswer::Ok;
        case IDYES:
            return MessageAnswer::Yes;
        case IDNO:
            return MessageAnswer::No;
        default:
            return MessageAnswer::Failed;
    }
}

void SystemBeep() { MessageBeep(MB_OK); }

}  // namespace platform
