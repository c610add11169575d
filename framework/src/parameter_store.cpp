// The parameter store (section "halbrun_drvio" of the parameter file
// of the latest DriverEntry call) and the host's install directory.
#include "framework/parameter_store.h"

#include <cstdio>
#include <cstring>

#include "framework/driver.h"
#include "platform/profile.h"

namespace framework {
namespace {

constexpr uint32_t kValueBufferSize = 100;  // ReadInt sees at most 99 characters
constexpr uint32_t kKeyBufferSize = 100;
constexpr uint32_t kInstallDirectoryBufferSize = 256;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// scanf("%d") on the start of text: blanks skipped, optional sign, at least one
// digit, anything after the digits ignored. A number beyond the i32 range
// saturates (scanf leaves that case undefined).
bool ParseDecimal(const char* text, int32_t* value) {
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') return false;
    int64_t magnitude = 0;
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (magnitude <= kLimit) magnitude = magnitude * 10 + (*p - '0');
    }
    if (magnitude > kLimit) magnitude = kLimit;
    int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX) signedValue = INT32_MAX;
    *value = static_cast<int32_t>(signedValue);
    return true;
}

}  // namespace

uint32_t ReadString(const char* key, const char* defaultValue, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return 0;
    const char* file = CurrentParameterFile();
    if (key == nullptr || file == nullptr) {
        // No parameter file yet: as a missing file, the default.
        out[0] = '\0';
        if (defaultValue == nullptr) return 0;
        std::snprintf(out, size, "%s", defaultValue);
        return static_cast<uint32_t>(std::strlen(out));
    }
    return platform::ProfileReadString(kParameterSection, key, defaultValue, out, size, file);
}

namespace {

// Batches under way (they nest), and whether a write failed in them.
int batchDepth = 0;
bool batchWriteFailed = false;

}  // namespace

bool WriteString(const char* key, const char* value) {
    const char* file = CurrentParameterFile();
    const bool written = key != nullptr && file != nullptr &&
                         platform::ProfileWriteString(kParameterSection, key, value, file);
    if (!written && batchDepth > 0) batchWriteFailed = true;
    return written;
}

ParameterWriteBatch::ParameterWriteBatch() {
    if (batchDepth++ == 0) batchWriteFailed = false;
    platform::ProfileBeginBatch();
}

ParameterWriteBatch::~ParameterWriteBatch() { End(); }

bool ParameterWriteBatch::End() {
    if (ended_) return !batchWriteFailed;
    ended_ = true;
    --batchDepth;
    const bool written = platform::ProfileEndBatch();
    return written && !batchWriteFailed;
}

bool DeleteKey(const char* key) { return WriteString(key, nullptr); }

int32_t ReadInt(const char* key, int32_t* out, int32_t defaultValue) {
    char text[kValueBufferSize];
    ReadString(key, kAbsentMarker, text, sizeof(text));
    int32_t value = defaultValue;
    int32_t result = 0;
    if (std::strcmp(text, kAbsentMarker) == 0) {
        result = 0;
    } else if (ParseDecimal(text, &value)) {
        result = 1;
    } else {
        value = defaultValue;
        result = -1;
    }
    if (out != nullptr) *out = value;
    return result;
}

int32_t WriteInt(const char* keyPrefix, int32_t number, int32_t value) {
    if (keyPrefix == nullptr) return 0;
    char key[kKeyBufferSize];
    const int keyLength = std::snprintf(key, sizeof(key), "%s%d", keyPrefix, number);
    // A key that does not fit is not written at all: a truncated key would
    // land under some other setting's name.
    if (keyLength < 0 || keyLength >= static_cast<int>(sizeof(key))) return 0;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    WriteString(key, text);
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
