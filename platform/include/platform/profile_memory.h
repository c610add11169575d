// INI files held in memory, natively only (platform/posix/profile.cpp): for
// fuzzers and tests that would otherwise spend their time on the disk. Reads
// and writes of such a file go through the same parser and writer as a disk
// file; only the bytes come from memory and go back to it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Makes `file` (named as the profile calls name it) a file in memory holding
// text, replacing what it held.
void ProfileSetMemoryFile(const char* file, std::string_view text);
// What the memory file holds now (after the writes); empty when it is none.
std::string ProfileMemoryFileText(const char* file);
// `file` names the disk file again.
void ProfileForgetMemoryFile(const char* file);

}  // namespace platform
