#include "platform/profile.h"

#include <windows.h>

#include <cstring>

namespace platform {

uint32_t ProfileReadString(const char* section, const char* key, const char* defaultValue,
                           char* out, uint32_t size, const char* file) {
    return GetPrivateProfileStringA(section, key, defaultValue, out, size, file);
}

bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file) {
    return WritePrivateProfileStringA(section, key, value, file) != FALSE;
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
