#include "platform/help.h"

#include <windows.h>

#include <atomic>

namespace platform {
namespace {
std::atomic<HelpRecorder> recorder_{nullptr};
}

bool OpenHelp(void* owner, const char* file, HelpCommand command, uint32_t data) {
    if (HelpRecorder recorder = recorder_.load(); recorder != nullptr) {
        recorder(owner, file, command, data);
        return true;
    }
    return WinHelpA(static_cast<HWND>(owner), file, static_cast<UINT>(command), data) != FALSE;
}

void SetHelpRecorder(HelpRecorder recorder) { recorder_.store(recorder); }

}  // namespace platform
