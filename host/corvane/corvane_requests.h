// corvane's requests as the reference host shows them: read from the
// project's parameter file through corvane's own settings description, one
// line each, with the current value of the request's status word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corvane_instance.h"

namespace refhost::corvane_view {

struct ShownRequest {
    uint32_t instance;
    bool write;    // from the write table
    uint32_t row;  // 0 to 127
    ::corvane::ExchangeRequest request;
};

// The requests that would run (a function of their table) of each instance,
// read then write, in row order.
std::vector<ShownRequest> LoadRequests(const std::string& parameterFile,
                                       const std::vector<uint32_t>& instances);

// "M0100", "I0007", "O0003"; "-----" for no variable (or one with no text).
std::string VariableText(const ::corvane::VariableRef& ref);

// One line: "#1 R  1 readword      ch  0 eq   5 @100        n   10 M0100  trig -----
//  status M0200 = 0". words: the host's word table (statusValue "-" when the
// status word is none or beyond wordCount).
std::string RequestLine(const ShownRequest& shown, const uint16_t* words, uint32_t wordCount);

}  // namespace refhost::corvane_view
