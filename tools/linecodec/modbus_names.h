// Names of Modbus function codes and exception codes, for people.
#pragma once

#include <cstdint>

namespace linecodec {

// "read holding registers" for 3; "function" for a code without a name here.
const char* ModbusFunctionName(uint8_t function);
// "illegal data address" for 2; "unknown exception" for a code not defined.
const char* ModbusExceptionName(uint8_t code);

}  // namespace linecodec
