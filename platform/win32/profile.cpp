#include "platform/profile.h"

#include <windows.h>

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

}  // namespace platform
