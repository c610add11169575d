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

// A batch of writes, process-wide, between ProfileBeginBatch and
// ProfileEndBatch (batches nest; the outermost one counts). Each write keeps
// its own effect, and reads in between see it. Natively the file is rewritten
// once, at the end of the batch (or when a call names another file), instead
// of at every write; on Windows every write remains the system's call.
// ProfileEndBatch returns false when any write of the batch failed (natively,
// also when the file could not be rewritten at the end).
void ProfileBeginBatch();
bool ProfileEndBatch();

// The names of the keys of section, in file order, as GetPrivateProfileStringA
// lists them without a key name (a line without '=' and a comment line,
// starting with ';', are not keys); empty when the file or the section is
// missing. Used by tools that list what a file holds.
std::vector<std::string> ProfileReadKeys(const char* section, const char* file);

}  // namespace platform
