// There is no WinHelp viewer natively: the request is printed on standard
// error, so that a user of the text form sees which topic was asked for.
#include "platform/help.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {
std::atomic<HelpRecorder> recorder_{nullptr};
}

bool OpenHelp(void* owner, const char* file, HelpCommand command, uint32_t data) {
    if (HelpRecorder recorder = recorder_.load(); recorder != nullptr) {
        recorder(owner, file, command, data);
        return true;
    }
    if (command == HelpCommand::Contents) {
        std::fprintf(stderr, "[help] %s: contents\n", file != nullptr ? file : "");
    } else {
        std::fprintf(stderr, "[help] %s: topic %u\n", file != nullptr ? file : "", data);
    }
    return false;
}

void SetHelpRecorder(HelpRecorder recorder) { recorder_.store(recorder); }

}  // namespace platform
