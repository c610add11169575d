// Message boxes and beeps: the system's, or a test's handler in their place.
#include <atomic>

#include "platform/message_box.h"
#include "platform/messages.h"
#include "system_messages.h"

namespace platform {
namespace {
// Atomic, as every thread of the process reads the same handlers.
std::atomic<MessageHandler> messageHandler{nullptr};
std::atomic<BeepHandler> beepHandler{nullptr};
}  // namespace

// Both are replaced together; a message handler with no beep handler makes Beep silent.
void SetMessageHandler(MessageHandler handler, BeepHandler beep) {
    messageHandler.store(handler);
    beepHandler.store(beep);
}

MessageAnswer ShowOwnedMessage(void* owner, const char* text, const char* title, MessageIcon icon,
                               MessageButtons buttons) {
    if (MessageHandler handler = messageHandler.load()) {
        return handler(MessageRequest{owner, text, title, icon, buttons});
    }
    return SystemShowMessage(owner, text, title, icon, buttons);
}

// Differs from ShowOwnedMessage only in taking ActiveWindow() as the owner.
MessageAnswer ShowMessage(const char* text, const char* title, MessageIcon icon,
                          MessageButtons buttons) {
    return ShowOwnedMessage(ActiveWindow(), text, title, icon, buttons);
}

void Beep() {
    // Beep follows the message handler: while one is set the system beep is never used.
    if (messageHandler.load() != nullptr) {
        if (BeepHandler beep = beepHandler.load()) beep();
        return;
    }
    SystemBeep();
}

}  // namespace platform
