// The parameter store (section "halbrun_drvio" of the parameter file
// of the latest DriverEntry call) and the host's install directory.
#include "framework/parameter_store.h"

#include <cstring>

#include "framework/driver.h"
#include "platform/profile.h"

namespace framework {
namespace {

constexpr uint32_t kInstallDirectoryBufferSize = 256;

ParameterFile Current() { return ParameterFile(CurrentParameterFile()); }

}  // namespace

uint32_t ReadString(const char* key, const char* defaultValue, char* out, uint32_t size) {
    return Current().ReadString(key, defaultValue, out, size);
}

bool WriteString(const char* key, const char* value) { return Current().WriteString(key, value); }

bool DeleteKey(const char* key) { return WriteString(key, nullptr); }

int32_t ReadInt(const char* key, int32_t* out, int32_t defaultValue) {
    return Current().ReadInt(key, out, defaultValue);
}

int32_t WriteInt(const char* keyPrefix, int32_t number, int32_t value) {
    Current().WriteInt(keyPrefix, number, value);
    return 0;
}

int32_t FindInstallDirectory(char* helpPath, uint32_t size) {
    if (helpPath == nullptr || size == 0) return -1;
    helpPath[0] = '\0';
    char directory[kInstallDirectoryBufferSize];
    platform::ProfileReadString(kHostIniSection, kInstallDirectoryKey, kAbsentMarker, directory,
                                sizeof(directory), kHostIniFile);
    if (std::strcmp(directory, kAbsentMarker) == 0) return -1;
    const size_t length = std::strlen(directory);
    if (length == 0) return -1;        // "\" alone would be the drive's root
    if (length + 2 > size) return -1;  // "<dir>\" and its terminator must fit
    std::memcpy(helpPath, directory, length);
    helpPath[length] = '\\';
    helpPath[length + 1] = '\0';
    return 0;
}

void AppendHelpFile(char* helpPath, uint32_t size, const char* helpFile) {
    if (helpPath == nullptr || size == 0) return;
    const size_t fileLength = helpFile != nullptr ? std::strlen(helpFile) : 0;
    if (helpFile == nullptr || fileLength + 1 > size) {
        helpPath[0] = '\0';  // help unavailable
        return;
    }
    size_t prefixLength = 0;
    while (prefixLength < size && helpPath[prefixLength] != '\0') ++prefixLength;
    if (prefixLength < size && prefixLength + fileLength + 1 <= size) {
        std::memcpy(helpPath + prefixLength, helpFile, fileLength + 1);
    } else {
        std::memcpy(helpPath, helpFile, fileLength + 1);  // the bare name, never a cut path
    }
}

}  // namespace framework
