// How the pages write a host variable and read back what the user typed.
#pragma once

#include <string>
#include <string_view>

#include "corvane_instance.h"

namespace corvane::pages {

// The kind's letter and the index in four digits ("M0100", "I0007"); empty
// for no variable, a kind without a letter or an index above 9999.
std::string VariableText(const VariableRef& variable);

// A typed name into variable: "I", "O" or "M" in either case, then a decimal
// number read up to the first other character (what follows is ignored),
// kept as its low 16 bits. Any other first character, or a second character
// that is not a digit, makes the variable None and leaves its index as it was.
void ReadVariableName(std::string_view typed, VariableRef& variable);

}  // namespace corvane::pages
