// Settings of every instance live in one section of the host project's
// parameter file (an INI file whose path comes with every call).
#pragma once

#include <cstdint>

namespace framework {

inline constexpr const char* kParameterSection = "halbrun_drvio";
inline constexpr const char* kAbsentMarker = "NU";
inline constexpr uint32_t kHelpPathSize = 256;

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

// Looks up the host's install directory; 0 and helpPath = "<dir>\" on
// success, -1 and helpPath = "" when it is not configured.
int32_t FindInstallDirectory(char* helpPath, uint32_t size);

}  // namespace framework
