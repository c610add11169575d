// Message boxes owned by the active window and brought to the foreground.
//
// On Windows these are real message boxes. Elsewhere the text goes to standard
// error; a question is asked on the terminal when standard input is one, and
// otherwise answered from the environment variable TERVOLAN_MESSAGE_ANSWER
// ("yes" or "no"; default "no"), so that an unattended run never hangs.
#pragma once

namespace platform {

enum class MessageIcon { Error, Information, Warning, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No, Failed };

// text and title are in the library's string encoding (UTF-8 natively,
// Windows-1252 on Windows). owner: the window that owns the box; nullptr: the
// calling thread's active window.
MessageAnswer ShowMessage(const char* text, const char* title, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok, void* owner = nullptr);

}  // namespace platform
