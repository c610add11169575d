// Numbers as scenario files and card options write them: decimal (768),
// hexadecimal with 0x (0x300) or with $ ($300).
#pragma once

#include <cstdint>
#include <string>

namespace svpc {

// False when text is not such a number or exceeds limit.
bool ParseNumber(const std::string& text, uint32_t limit, uint32_t* value);

// "$300": three upper-case hexadecimal digits at least.
std::string HexAddress(uint32_t address);

}  // namespace svpc
