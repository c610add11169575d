// The library's module handle and its string table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

void SetModuleHandle(void* module);
void* ModuleHandle();

// One entry of a library's string table. Each driver generates its table from
// its strings.inc file; on Windows the same file becomes the STRINGTABLE
// resource and LoadStringResource reads it from the module.
struct StringResource {
    uint32_t id;
    const char* text;  // UTF-8
};
extern const StringResource kStringResources[];
extern const size_t kStringResourceCount;

// Copies string id into buffer (at most size - 1 characters, terminated) and
// returns its length; 0 and an empty buffer when there is no such string.
int LoadStringResource(uint32_t id, char* buffer, int size);

}  // namespace platform
