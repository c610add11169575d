// Settings of every instance live in one section of the host project's
// parameter file (an INI file whose path comes with every call).
#pragma once

#include <cstdint>

namespace framework {

inline constexpr const char* kParameterSection = "halbrun_drvio";
inline constexpr const char* kAbsentMarker = "NU";
inline constexpr uint32_t kHelpPathSize = 256;

// Where the host product keeps its install directory. The file is
// named without a directory: the system's INI directory (natively
// $TERVOLAN_INI_DIR or /etc/tervolan, see platform/profile.h).
inline constexpr const char* kHostIniFile = "TERVOLAN.INI";
inline constexpr const char* kHostIniSection = "GENERAL";
inline constexpr const char* kInstallDirectoryKey = "TERVOLANDIR";

// Reads one integer of the current parameter file.
// 0: absent or "NU" (default stored); 1: a number was read; -1: not a number
// (default stored).
int32_t ReadInt(const char* key, int32_t* out, int32_t defaultValue);

// Writes value as "%d" under key prefix + number ("%d"). Always 0.
int32_t WriteInt(const char* keyPrefix, int32_t number, int32_t value);

// Reads a text setting: the default (e.g. "NU") when absent; at most size - 1
// characters are kept. Returns the number of characters copied.
uint32_t ReadString(const char* key, const char* defaultValue, char* out, uint32_t size);

// Writes (or, with value nullptr, deletes) one key of the section.
bool WriteString(const char* key, const char* value);
bool DeleteKey(const char* key);

// The writes of one save, made as one batch (platform/profile.h): natively the
// parameter file is rewritten once, at End, and End tells whether every write
// of the save went into the file. The framework runs every SaveParameters
// handler inside one (its result becomes -1 when End is false); configuration
// pages that save a part of an instance use one the same way.
class ParameterWriteBatch {
public:
    ParameterWriteBatch();
    ~ParameterWriteBatch();  // ends the batch when End was not called
    ParameterWriteBatch(const ParameterWriteBatch&) = delete;
    ParameterWriteBatch& operator=(const ParameterWriteBatch&) = delete;

    // True when every write since the batch began succeeded.
    bool End();

private:
    bool ended_ = false;
};

// Looks up the host's install directory; 0 and helpPath = "<dir>\" on
// success, -1 and helpPath = "" when it is not configured.
// (Also -1 and "" when the value is empty, since "\" alone would name the
// root of the current drive, or when "<dir>\" does not fit in size.)
int32_t FindInstallDirectory(char* helpPath, uint32_t size);

// Completes helpPath at library load: appends helpFile to the
// "<dir>\" that FindInstallDirectory left (or to ""). Policy when the result
// does not fit in size: helpPath becomes the bare helpFile, which WinHelp looks
// for in its usual places; never a truncated path. If even the bare name does
// not fit (or helpFile is null), helpPath is "" and help is unavailable.
void AppendHelpFile(char* helpPath, uint32_t size, const char* helpFile);

}  // namespace framework
