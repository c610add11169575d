/*
 * Filters characters typed into edit fields and parses their text as numbers. FilterTyped decides
 * for each typed character whether it is kept, converted or dropped; the parsers accept only text
 * made entirely of valid digits.
 */
#include "framework/sheet/field_text.h"

namespace framework::sheet {
namespace {

constexpr char kBackspace = 8;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Empty text, or any character that is not a digit of the base, fails: "1A" fails in base 10 but
// gives 26 in base 16.
std::optional<uint32_t> Parse(std::string_view text, uint32_t base) {
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0 || static_cast<uint32_t>(digit) >= base) return std::nullopt;
        value = value * base + static_cast<uint32_t>(digit);
    }
    return value;
}

}  // namespace

char FilterTyped(EditFilter filter, char typed) {
    // Backspace passes every filter, so editing stays possible.
    if (typed == kBackspace) return typed;
    switch (filter) {
        case EditFilter::None:
            return typed;
        case EditFilter::Hexadecimal:
            // Lower-case hex letters become upper case; any other non-digit returns 0, which means
            // dropped.
            if (typed >= 'a' && typed <= 'f') return static_cast<char>(typed - 'a' + 'A');
            return HexDigit(typed) >= 0 ? typed : 0;
        case EditFilter::Decimal:
            return typed >= '0' && typed <= '9' ? typed : 0;
    }
    // An unknown filter drops the character.
    return 0;
}

std::optional<uint32_t> ParseUnsignedDecimal(std::string_view text) { return Parse(text, 10); }

std::optional<uint32_t> ParseHexadecimal(std::string_view text) { return Parse(text, 16); }

}  // namespace framework::sheet
