/*
 * Converts between a host variable reference and the name the pages show and accept, such as
 * "M0100".
 */
#include "variable_text.h"

#include <cstdio>

namespace corvane::pages {

std::string VariableText(const VariableRef& variable) {
    char letter = 0;
    switch (variable.kind) {
        case kInputVariable:
            letter = 'I';
            break;
        case kOutputVariable:
            letter = 'O';
            break;
        case kWordVariable:
            letter = 'M';
            break;
        default:
            return {};
    }
    // With the index at most 9999, the longest text, such as "M9999", fits text[8] with its
    // terminator.
    if (variable.index > kMaxVariableIndex) return {};
    char text[8];
    std::snprintf(text, sizeof text, "%c%04u", letter, static_cast<unsigned>(variable.index));
    return text;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int16_t KindOfLetter(char letter) {
    switch (letter) {
        case 'I':
        case 'i':
            return kInputVariable;
        case 'O':
        case 'o':
            return kOutputVariable;
        case 'M':
        case 'm':
            return kWordVariable;
        default:
            return kNoVariable;
    }
}

}  // namespace

void ReadVariableName(std::string_view typed, VariableRef& variable) {
    // An empty text or an unknown first letter gives kNoVariable; a letter without a digit after
    // it, as in "M" or "Mx", is refused too.
    const int16_t kind = typed.empty() ? int16_t{kNoVariable} : KindOfLetter(typed[0]);
    if (kind == kNoVariable || typed.size() < 2 || !IsDigit(typed[1])) {
        variable.kind = kNoVariable;
        return;
    }
    uint32_t index = 0;
    for (size_t i = 1; i < typed.size() && IsDigit(typed[i]); ++i) {
        // Reading stops at the first non-digit: "M12x3" gives index 12, and "I70000" becomes 4464
        // after the 16-bit cast below.
        index = index * 10 + static_cast<uint32_t>(typed[i] - '0');  // modulo 2^32
    }
    variable.kind = kind;
    variable.index = static_cast<uint16_t>(index);
}

}  // namespace corvane::pages
