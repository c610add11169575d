#include "platform/profile.h"

#include <windows.h>

namespace platform {

uint32_t ProfileReadString(const char* section, const char* key, const char* defaultValue,
                           char* out, uint32_t size, const char* file) {
    return GetPrivateProfileStringA(section, key, defaultValue, out, size, file);
}

bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file) {
    return WritePrivateProfileStringA(section, key, value, file) != FALSE;
}

}  // namespace platform
