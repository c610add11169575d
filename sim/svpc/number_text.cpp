/*
 * Parses scenario numbers in decimal or in $ or 0x hexadecimal, checking every character before
 * strtoull converts them. Also formats addresses as $-prefixed hexadecimal.
 */
#include "number_text.h"

#include <cstdio>
#include <cstdlib>

namespace svpc {

bool ParseNumber(const std::string& text, uint32_t limit, uint32_t* value) {
    std::string digits = text;
    int radix = 10;
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0) {
        digits = digits.substr(2);
        radix = 16;
    } else if (digits.rfind('$', 0) == 0) {
        digits = digits.substr(1);
        radix = 16;
    }
    // strtoull would take blanks, a sign and a second prefix: digits only.
    for (char c : digits) {
        const bool decimal = c >= '0' && c <= '9';
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!decimal && !(radix == 16 && hex)) return false;
    }
    // At most 10 digits keeps even hexadecimal within 40 bits, so strtoull cannot overflow before
    // the limit check. A bare "$" or "0x" leaves no digits and fails.
    if (digits.empty() || digits.size() > 10) return false;
    const unsigned long long number = std::strtoull(digits.c_str(), nullptr, radix);
    if (number > limit) return false;
    *value = static_cast<uint32_t>(number);
    return true;
}

std::string HexAddress(uint32_t address) {
    char text[16];
    // %.3X pads to at least three digits: $30 prints as "$030", and $1234 stays "$1234".
    std::snprintf(text, sizeof text, "$%.3X", address);
    return text;
}

}  // namespace svpc
