// Windows system error codes as the drivers return them (bit 31 set on the
// code: tavrin's port layer), named the same on both targets: natively the
// platform layer reports its failures with the same codes.
#pragma once

#include <cstdint>
#include <string>

namespace refhost {

struct SystemError {
    uint32_t code;
    const char* name;  // "ERROR_FILE_NOT_FOUND"
    const char* text;  // "file not found"
};

// The entry of the table for code, nullptr for a code it does not hold.
const SystemError* FindSystemError(uint32_t code);

// "error 2 ERROR_FILE_NOT_FOUND: file not found"; "error 4242" for a code
// the table does not hold.
std::string DescribeSystemError(uint32_t code);

// A result with bit 31 set over a system error code (the low 16 bits, the
// rest clear): true with the code. -1 and other small negative results are
// not system errors.
bool SystemErrorOfResult(int32_t result, uint32_t* code);

}  // namespace refhost
