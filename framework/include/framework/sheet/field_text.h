// Reading and filtering what the user types into a page's edits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace framework::sheet {

// The filters an edit may put on the characters typed into it.
enum class EditFilter : uint8_t {
    None,         // every character passes
    Hexadecimal,  // 0 to 9 and A to F (either case, passed in upper case)
    Decimal,      // 0 to 9
};

// A character typed into an edit with filter: what reaches the edit, or 0
// when it is dropped. Backspace (8) passes every filter.
char FilterTyped(EditFilter filter, char typed);
// The hexadecimal filter: its upper case when it is 0 to 9, A to F (either
// case) or backspace (8); 0 when it is dropped.
inline char FilterHexChar(char typed) { return FilterTyped(EditFilter::Hexadecimal, typed); }

// The whole text as an unsigned number, decimal (digits only) or hexadecimal
// (0-9, A-F in either case); nothing for an empty text or any other character.
// Numbers beyond 32 bits keep their low 32 bits, as unsigned arithmetic does.
std::optional<uint32_t> ParseUnsignedDecimal(std::string_view text);
std::optional<uint32_t> ParseHexadecimal(std::string_view text);

}  // namespace framework::sheet
