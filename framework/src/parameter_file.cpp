// The section "halbrun_drvio" of one parameter file.
#include "framework/parameter_file.h"

#include <cstdio>
#include <cstring>

#include "platform/profile.h"

namespace framework {
namespace {

// Batches under way (they nest), and whether a write failed in them.
int batchDepth = 0;
// Shared by all nested batches; only the outermost batch clears it, so a failure inside an inner
// batch still reaches the outer End.
bool batchWriteFailed = false;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Example: "3000000000" gives INT32_MAX, and " -2147483649x" stops adding digits past the limit
// and gives INT32_MIN. Digits keep being consumed while capped, so the int64 never overflows.
bool ParseDecimal(const char* text, int32_t* value) {
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // No digit after the blanks and sign: false, and *value is left unchanged.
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

uint32_t ParameterFile::ReadString(const char* key, const char* defaultValue, char* out,
                                   uint32_t size) const {
    if (out == nullptr || size == 0) return 0;
    // The default is copied, truncated to size - 1 characters, and its stored length is returned.
    if (key == nullptr || path_ == nullptr) {
        // No parameter file: as a missing file, the default.
        out[0] = '\0';
        if (defaultValue == nullptr) return 0;
        std::snprintf(out, size, "%s", defaultValue);
        return static_cast<uint32_t>(std::strlen(out));
    }
    return platform::ProfileReadString(kParameterSection, key, defaultValue, out, size, path_);
}

// Fails on a null key, no path, read-only access or a platform failure; inside any batch that
// failure is remembered.
bool ParameterFile::WriteString(const char* key, const char* value) const {
    const bool written = key != nullptr && path_ != nullptr && access_ != Access::ReadOnly &&
                         platform::ProfileWriteString(kParameterSection, key, value, path_);
    if (!written && batchDepth > 0) batchWriteFailed = true;
    return written;
}

ParameterWriteBatch::ParameterWriteBatch() {
    if (batchDepth++ == 0) batchWriteFailed = false;
    platform::ProfileBeginBatch();
}

ParameterWriteBatch::~ParameterWriteBatch() { End(); }

bool ParameterWriteBatch::End() {
    // A second End, such as the destructor after an explicit End, does not lower the depth again.
    if (ended_) return !batchWriteFailed;
    ended_ = true;
    --batchDepth;
    const bool written = platform::ProfileEndBatch();
    return written && !batchWriteFailed;
}

// Returns 0 when the key is absent, 1 when parsed ("12abc" gives 12), and -1 when unparsable; *out
// gets the default in both failing cases.
int32_t ParameterFile::ReadInt(const char* key, int32_t* out, int32_t defaultValue) const {
    char text[kIntValueBufferSize];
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

void ParameterFile::WriteInt(const char* keyPrefix, int32_t number, int32_t value) const {
    if (keyPrefix == nullptr) return;
    char key[kKeyBufferSize];
    // Prefix "Port" and number 3 give the key "Port3"; a key too long for the buffer is not
    // written at all.
    const int keyLength = std::snprintf(key, sizeof(key), "%s%d", keyPrefix, number);
    if (keyLength < 0 || keyLength >= static_cast<int>(sizeof(key))) return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    WriteString(key, text);
}

}  // namespace framework
