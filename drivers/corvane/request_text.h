// A request as stored in the parameter file: eleven unsigned decimal numbers
// separated by single commas, no spaces: function, channel, equipment, count,
// address, data kind, data index, trigger kind, trigger index, status kind,
// status index. Kinds are written as their unsigned 16-bit value (no variable
// is 65535), the address as its unsigned 32-bit value.
//   10,0,5,10,100,5,100,65535,0,5,200
#pragma once

#include <cstddef>

#include "corvane_instance.h"

namespace corvane {

inline constexpr size_t kRequestFieldCount = 11;
// The longest text: ten 16-bit numbers, one 32-bit number, ten commas.
inline constexpr size_t kRequestTextSize = 10 * 5 + 10 + 10 + 1;

// Reads the fields in order into request. Each field is one or more decimal
// digits, kept as the low 16 bits of the number (the low 32 bits for the
// address); exactly one comma stands between two fields; anything after the
// eleventh field is ignored. False at the first field that breaks these
// rules: the fields before it keep what was read, the others stay as they
// were.
bool ParseRequestText(const char* text, ExchangeRequest& request);

// The request as stored. False, with text empty, when its function is 0 or
// negative (an empty or invalid request has no key).
bool FormatRequestText(const ExchangeRequest& request, char* text, size_t size);

// What the loader makes of a stored text: the empty request for an empty
// text; otherwise the text parsed over the empty request, function 0 when it
// does not parse, and function -1 when the request then fails the check of
// its table.
void LoadReadRequest(const char* text, ExchangeRequest& request);
void LoadWriteRequest(const char* text, ExchangeRequest& request);

}  // namespace corvane
