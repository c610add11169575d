// One project parameter file, named by its path: the section "halbrun_drvio"
// that every driver shares, read and written key by key.
//
// Nothing here depends on the driver library's state (only on the batch of
// writes under way, below), so that a program that links several drivers'
// settings descriptions (a parameter-file checker) can read files through it.
// Drivers reach the file of the latest DriverEntry call through
// framework/parameter_store.h, which forwards here.
#pragma once

#include <cstdint>

namespace framework {

inline constexpr const char* kParameterSection = "halbrun_drvio";
inline constexpr const char* kAbsentMarker = "NU";
// Keys and integer values are handled in buffers of this size (99 characters).
inline constexpr uint32_t kKeyBufferSize = 100;
inline constexpr uint32_t kIntValueBufferSize = 100;

class ParameterFile {
public:
    enum class Access : uint8_t {
        ReadWrite,
        ReadOnly,  // writes do nothing and report failure: a tool looking at a file
    };

    // path nullptr: no file; reads give their defaults, writes do nothing.
    explicit ParameterFile(const char* path, Access access = Access::ReadWrite)
        : path_(path), access_(access) {}

    const char* Path() const { return path_; }

    // One integer: 0 absent or "NU" (default stored); 1 a number was read;
    // -1 not a number (default stored). Numbers beyond the 32-bit range clamp.
    int32_t ReadInt(const char* key, int32_t* out, int32_t defaultValue) const;

    // A text: the default (e.g. "NU") when absent; at most size - 1
    // characters are kept. Returns the number of characters copied.
    uint32_t ReadString(const char* key, const char* defaultValue, char* out, uint32_t size) const;

    // Writes key = value; value nullptr removes the key. False when not written.
    bool WriteString(const char* key, const char* value) const;

    // Writes value as "%d" under key prefix + number ("%d"). A key too long
    // for its buffer is not written (a cut key would name another setting).
    void WriteInt(const char* keyPrefix, int32_t number, int32_t value) const;

private:
    const char* path_;
    Access access_;
};

// The writes of one save, made as one batch (platform/profile.h): natively the
// parameter file is rewritten once, at End, and End tells whether every write
// since the batch began went into the file (a write without a file or a key
// counts as failed). Batches are process-wide and nest, as the platform's are.
// The framework runs every SaveParameters handler inside one (its result
// becomes -1 when End is false), and SaveSettings and SaveGroup
// (settings_table.h) each run in one, so a part of an instance saved by a
// configuration page is one batch too.
class ParameterWriteBatch {
public:
    ParameterWriteBatch();
    ~ParameterWriteBatch();  // ends the batch when End was not called
    ParameterWriteBatch(const ParameterWriteBatch&) = delete;
    ParameterWriteBatch& operator=(const ParameterWriteBatch&) = delete;

    // True when every write since the outermost batch began succeeded.
    bool End();

private:
    bool ended_ = false;
};

// scanf("%d") on the start of text: blanks skipped, optional sign, at least one
// digit, anything after the digits ignored; beyond the 32-bit range the value
// clamps. False when no number starts the text.
bool ParseDecimal(const char* text, int32_t* value);

}  // namespace framework
