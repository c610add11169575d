#include "platform/resources.h"

#include <cstring>

namespace platform {

// A library that carries a string table defines these; a program without one
// (a test, a tool) leaves them undefined and sees no strings.
extern const StringResource kStringResources[] __attribute__((weak));
extern const size_t kStringResourceCount __attribute__((weak));

namespace {
void* module_ = nullptr;
}

void SetModuleHandle(void* module) { module_ = module; }
void* ModuleHandle() { return module_; }

int LoadStringResource(uint32_t id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    if (&kStringResourceCount == nullptr || kStringResources == nullptr) return 0;
    for (size_t i = 0; i < kStringResourceCount; ++i) {
        if (kStringResources[i].id != id) continue;
        const size_t length = std::strlen(kStringResources[i].text);
        const size_t kept =
            length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
        std::memcpy(buffer, kStringResources[i].text, kept);
        buffer[kept] = '\0';
        return static_cast<int>(kept);
    }
    return 0;
}

}  // namespace platform
