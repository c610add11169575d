#include "platform/resources.h"

#include <windows.h>

#include <cstring>

// The string table compiled as code is linked into test programs only (a
// driver library carries its STRINGTABLE resource instead): test programs
// read their texts from it, libraries from their resources.
namespace platform {
extern const StringResource kStringResources[] __attribute__((weak));
extern const size_t kStringResourceCount __attribute__((weak));
}  // namespace platform

namespace platform {

namespace {

void* gModule = nullptr;

bool TableLinked() {
    return reinterpret_cast<uintptr_t>(kStringResources) != 0 &&
           reinterpret_cast<uintptr_t>(&kStringResourceCount) != 0;
}

int CopyFromTable(uint32_t id, char* buffer, int size) {
    for (size_t i = 0; i < kStringResourceCount; ++i) {
        if (kStringResources[i].id == id) {
            const size_t length = std::strlen(kStringResources[i].text);
            const size_t copied = length < static_cast<size_t>(size - 1) ? length : size - 1;
            std::memcpy(buffer, kStringResources[i].text, copied);
            buffer[copied] = '\0';
            return static_cast<int>(copied);
        }
    }
    return 0;
}

}  // namespace

void SetModuleHandle(void* module) { gModule = module; }

void* ModuleHandle() { return gModule; }

int LoadStringResource(uint32_t id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    if (TableLinked()) {
        return CopyFromTable(id, buffer, size);
    }
    const int length = LoadStringA(static_cast<HINSTANCE>(gModule), id, buffer, size);
    if (length <= 0) {
        buffer[0] = '\0';
        return 0;
    }
    return length;
}

}  // namespace platform
