// The line of a request in a list page: fields at fixed columns, under the
// header line of the string table.
#pragma once

#include <cstddef>
#include <string>

#include "corvane_instance.h"
#include "function_tables.h"

namespace corvane::pages {

// Request number index + 1, then (for a request whose function is in table)
// the function's name, channel, equipment, address, count and the data,
// status and trigger variables ("-----" for none), each from its column:
// 0, 4, 19, 25, 31, 41, 47, 54, 61. A text longer than its column is cut
// by the next one.
std::string RequestLine(size_t index, const ExchangeRequest& request, FunctionTable table);

}  // namespace corvane::pages
