// Help requests go to the recorder a test installed, else to the system.
#include <atomic>

#include "platform/help.h"
#include "system_help.h"

namespace platform {
namespace {
std::atomic<HelpRecorder> recorder_{nullptr};
}

bool OpenHelp(void* owner, const char* file, HelpCommand command, uint32_t data) {
    if (HelpRecorder recorder = recorder_.load(); recorder != nullptr) {
        recorder(owner, file, command, data);
        return true;
    }
    return SystemOpenHelp(owner, file, command, data);
}

void SetHelpRecorder(HelpRecorder recorder) { recorder_.store(recorder); }

}  // namespace platform
