// INI ("private profile") files, with the observable behaviour of the Windows
// profile calls for everything the drivers use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Copies the value of key in section into out (at most size - 1 characters,
// always terminated when size > 0) and returns the number of characters
// copied. A missing file, section or key gives defaultValue (trailing blanks
// removed; nullptr gives ""). Names compare without regard to case; blanks
// around values are trimmed and one pair of surrounding quotes is removed.
// A file name without a directory is looked up in the system's INI directory.
uint32_t ProfileReadString(const char* section, const char* key, const char* defaultValue,
                           char* out, uint32_t size, const char* file);

// Writes key=value into section, creating the file, the section or the key as
// needed; value nullptr deletes the key (its first copy). Returns false when
// the file could not be written.
bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file);

// The names of the keys of section, in file order, as GetPrivateProfileStringA
// lists them without a key name (a line without '=' and a comment line,
// starting with ';', are not keys); empty when the file or the section is
// missing. Used by tools that list what a file holds.
std::vector<std::string> ProfileReadKeys(const char* section, const char* file);

}  // namespace platform
