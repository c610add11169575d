// There is no WinHelp viewer natively: the request is printed on standard
// error, so that a user of the text form sees which topic was asked for.
#include <cstdio>

#include "system_help.h"

namespace platform {

bool SystemOpenHelp(void* /*owner*/, const char* file, HelpCommand command, uint32_t data) {
    if (command == HelpCommand::Contents) {
        std::fprintf(stderr, "[help] %s: contents\n", file != nullptr ? file : "");
    } else {
        std::fprintf(stderr, "[help] %s: topic %u\n", file != nullptr ? file : "", data);
    }
    return false;
}

}  // namespace platform
