/*
 * Builds the module list's lines, each naming the host variables its module takes. The counters
 * start at the instance's first host bits and words and advance with each line asked for. Lines
 * therefore have to be requested in increasing address order for the names to follow the packing.
 */
#include "module_lines.h"

#include <cstdio>

namespace sorvik::pages {
namespace {

// "%.2X - <text>", the text made of the input part and the output part,
// joined by " / " when both exist.
std::string Line(uint32_t address, const char* input, const char* output) {
    char text[64];
    // The separator appears only when both parts are present.
    const char* between = input[0] != '\0' && output[0] != '\0' ? " / " : "";
    std::snprintf(text, sizeof text, "%.2X - %s%s%s", address, input, between, output);
    return text;
}

}  // namespace

ModuleLines::ModuleLines(const SorvikInstance& instance)
    : instance_(instance),
      bitIn_(instance.boolinp),
      bitOut_(instance.boolout),
      wordIn_(instance.wordinp),
      wordOut_(instance.wordout) {}

std::string ModuleLines::NextDigital(uint32_t address) {
    const uint8_t module = instance_.confmodule[address % kModuleAddresses];
    char input[16] = "";
    char output[16] = "";
    if (InputType(module) != kNoModule) {
        std::snprintf(input, sizeof input, "I%.4u", bitIn_);
        // A digital module takes eight bits: with boolinp 16, the first input reads I0016 and the
        // next I0024.
        bitIn_ += 8;
    }
    if (OutputType(module) != kNoModule) {
        std::snprintf(output, sizeof output, "O%.4u", bitOut_);
        bitOut_ += 8;
    }
    return Line(address, input, output);
}

std::string ModuleLines::NextAnalog(uint32_t address) {
    const uint8_t module = instance_.confmodule[address % kModuleAddresses];
    char input[16] = "";
    char output[16] = "";
    if (InputType(module) != kNoModule) {
        std::snprintf(input, sizeof input, "I M%.4u", wordIn_);
        // An analog group takes one word for each address in the group.
        wordIn_ += kGroupAddresses;
    }
    if (OutputType(module) != kNoModule) {
        std::snprintf(output, sizeof output, "O M%.4u", wordOut_);
        wordOut_ += kGroupAddresses;
    }
    return Line(address, input, output);
}

}  // namespace sorvik::pages
