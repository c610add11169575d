// The scenario text: one statement per line, '#' starts a comment. The
// statements are listed in README.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scenario.h"

namespace applicomsim {

struct ParseError {
    int line = 0;  // 1-based
    std::string message;
};

// Adds the statements of text to scenario and fills. On a faulty line,
// answers false with the error and leaves whatever it had added: callers
// parse into copies.
bool ParseScenario(std::string_view text, Scenario& scenario, std::vector<MemoryFill>& fills,
                   ParseError* error);

}  // namespace applicomsim
