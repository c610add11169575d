// The text blocks of the live view, laid out for a terminal width: bits under
// a ruler of their numbers, words by number with their decimal and hex
// values, decoded variables one a line. A width of 0 means no limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "refhost/driver_plugin.h"
#include "refhost/host_variables.h"
#include "refhost/number_ranges.h"

namespace refhost {

// Cuts line to width columns (a cut line ends with '>').
std::string FitWidth(std::string line, uint32_t width);
// Breaks line at blanks into lines of at most width columns, the following
// ones indented by indent blanks (a word longer than a line is cut).
std::vector<std::string> WrapWidth(const std::string& line, uint32_t width, uint32_t indent);

// Pairs of lines per run of chosen bits: the numbers of the first bit of each
// group of eight, then the bits (0 or 1), groups of eight apart:
//   "inputs   0        8        16"
//   "         00000000 10000000 0011"
std::vector<std::string> BitLines(const std::string& label, const std::vector<uint8_t>& bits,
                                  const NumberRanges& chosen, uint32_t width);

// The chosen words, as many to a line as the width allows:
//   "     0:  8192 2000      1:     0 0000"
std::vector<std::string> WordLines(const uint16_t* words, uint32_t wordCount,
                                   const NumberRanges& chosen, uint32_t width);

// "#1 word 18 = 65535 FFFF  time-out: ..."
std::string DecodedLine(const DecodedVariable& decoded);

// Input or output bits of the host as 0/1 bytes, variable 0 first.
std::vector<uint8_t> InputBits(const HostVariables& variables);
std::vector<uint8_t> OutputBits(const HostVariables& variables);

// The chosen bits as 0/1 text, runs of chosen bits a blank apart.
std::string BitText(const std::vector<uint8_t>& bits, const NumberRanges& chosen);

}  // namespace refhost
