// Message boxes owned by a window (by default the active one) and brought to
// the foreground, and the system's default beep.
//
// On Windows these are real message boxes. Elsewhere the text goes to standard
// error; a question is asked on the terminal when standard input is one, and
// otherwise answered from the environment variable TERVOLAN_MESSAGE_ANSWER
// ("yes" or "no"; default "no"), so that an unattended run never hangs.
#pragma once

namespace platform {

enum class MessageIcon { Error, Information, Warning, Question, None };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No, Failed };

// text and title are in the library's string encoding (UTF-8 natively,
// Windows-1252 on Windows). Owned by the calling thread's active window.
MessageAnswer ShowMessage(const char* text, const char* title, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok);
// The same, owned by owner (a window handle; nullptr: no owner).
MessageAnswer ShowOwnedMessage(void* owner, const char* text, const char* title, MessageIcon icon,
                               MessageButtons buttons = MessageButtons::Ok);

// The system's default sound (Windows: MessageBeep(MB_OK)); natively the
// terminal's bell on standard error when it is a terminal, else nothing.
void Beep();

// Tests: every message box and beep goes to these functions instead of the
// system, which answer them; nullptr restores the system's boxes. Process-wide.
struct MessageRequest {
    void* owner;
    const char* text;
    const char* title;
    MessageIcon icon;
    MessageButtons buttons;
};
using MessageHandler = MessageAnswer (*)(const MessageRequest& request);
using BeepHandler = void (*)();
void SetMessageHandler(MessageHandler handler, BeepHandler beep = nullptr);

}  // namespace platform
