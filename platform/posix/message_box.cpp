// Natively there is no desktop: messages go to standard error. A question is
// asked on the terminal when standard input is one; otherwise it is answered
// from TERVOLAN_MESSAGE_ANSWER ("yes" or "no", default "no") so that an
// unattended run never waits.
#include "platform/message_box.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system_messages.h"

namespace platform {

namespace {

const char* IconWord(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return "error";
        case MessageIcon::Information:
            return "information";
        case MessageIcon::Warning:
            return "warning";
        case MessageIcon::Question:
            return "question";
        case MessageIcon::None:
            return "message";
    }
    return "message";
}

bool StartsWithYes(const char* text) {
    return text != nullptr && (text[0] == 'y' || text[0] == 'Y' || text[0] == 'o' ||
                               text[0] == 'O' || std::strcmp(text, "1") == 0);
}

MessageAnswer AskOnTerminal() {
    std::fputs("[o/n] ", stderr);
    std::fflush(stderr);
    char line[32];
    if (std::fgets(line, sizeof line, stdin) == nullptr) return MessageAnswer::No;
    return StartsWithYes(line) ? MessageAnswer::Yes : MessageAnswer::No;
}

}  // namespace

MessageAnswer SystemShowMessage(void* /*owner*/, const char* text, const char* title,
                                MessageIcon icon, MessageButtons buttons) {
    std::fprintf(stderr, "[%s] %s: %s\n", IconWord(icon), title ? title : "", text ? text : "");
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    const char* preset = std::getenv("TERVOLAN_MESSAGE_ANSWER");
    if (preset == nullptr && isatty(STDIN_FILENO)) return AskOnTerminal();
    const MessageAnswer answer = StartsWithYes(preset) ? MessageAnswer::Yes : MessageAnswer::No;
    std::fprintf(stderr, "  -> %s\n", answer == MessageAnswer::Yes ? "oui" : "non");
    return answer;
}

void SystemBeep() {
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

}  // namespace platform
