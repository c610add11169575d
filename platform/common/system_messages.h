// The system's message boxes and beep, one implementation per platform.
#pragma once

#include "platform/message_box.h"

namespace platform {

MessageAnswer SystemShowMessage(void* owner, const char* text, const char* title, MessageIcon icon,
                                MessageButtons buttons);
void SystemBeep();

}  // namespace platform
