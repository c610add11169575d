// WinHelp: the contents of a driver's help file, or the pop-up of one
// control's topic.
//
// On Windows this is WinHelpA. Elsewhere there is no help viewer: the request
// is printed on standard error. A test may record the requests instead of
// carrying them out (SetHelpRecorder), on both targets.
#pragma once

#include <cstdint>

namespace platform {

enum class HelpCommand : uint32_t {
    Contents = 3,      // HELP_CONTENTS: the file's contents; data is 0
    ContextPopup = 8,  // HELP_CONTEXTPOPUP: the topic numbered data, in a pop-up
};

// owner: the window that owns the help (a window handle; nullptr natively).
// False when the request could not be made.
bool OpenHelp(void* owner, const char* file, HelpCommand command, uint32_t data);

// From now on OpenHelp hands its arguments to recorder and opens nothing
// (nullptr: open again).
using HelpRecorder = void (*)(void* owner, const char* file, HelpCommand command, uint32_t data);
void SetHelpRecorder(HelpRecorder recorder);

}  // namespace platform
