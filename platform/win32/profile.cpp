#include "platform/profile.h"

#include <windows.h>

#include <cstring>

namespace platform {

uint32_t ProfileReadString(const char* section, const char* key, const char* defaultValue,
                           char* out, uint32_t size, const char* file) {
    return GetPrivateProfileStringA(section, key, defaultValue, out, size, file);
}

namespace {

// The batch under way: each write is still a system call of its own; the
// batch only remembers whether one of them failed.
LONG batchDepth = 0;
LONG batchFailed = 0;

}  // namespace

bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file) {
    const bool written = WritePrivateProfileStringA(section, key, value, file) != FALSE;
    if (!written && InterlockedCompareExchange(&batchDepth, 0, 0) > 0) {
        InterlockedExchange(&batchFailed, 1);
    }
    return written;
}

void ProfileBeginBatch() {
    if (InterlockedIncrement(&batchDepth) == 1) InterlockedExchange(&batchFailed, 0);
}

bool ProfileEndBatch() {
    if (InterlockedCompareExchange(&batchDepth, 0, 0) > 0) InterlockedDecrement(&batchDepth);
    return InterlockedCompareExchange(&batchFailed, 0, 0) == 0;
}

std::vector<std::string> ProfileReadKeys(const char* section, const char* file) {
    std::vector<std::string> keys;
    if (section == nullptr || file == nullptr) return keys;
    // The names come back one after the other, each ended by a zero, the list
    // by a second zero; a list that does not fit is cut at size - 2.
    std::vector<char> buffer(4096);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD got = GetPrivateProfileStringA(section, nullptr, "", buffer.data(), size, file);
        if (got + 2 < size || buffer.size() >= (1u << 24)) {
            for (DWORD at = 0; at < got && buffer[at] != '\0';) {
                const char* name = buffer.data() + at;
                const size_t length = strnlen(name, got - at);
                keys.emplace_back(name, length);
                at += static_cast<DWORD>(length) + 1;
            }
            return keys;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
