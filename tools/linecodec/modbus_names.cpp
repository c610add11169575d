#include "modbus_names.h"

namespace linecodec {

const char* ModbusFunctionName(uint8_t function) {
    switch (function & 0x7F) {
        case 1:
            return "read coils";
        case 2:
            return "read discrete inputs";
        case 3:
            return "read holding registers";
        case 4:
            return "read input registers";
        case 5:
            return "write single coil";
        case 6:
            return "write single register";
        case 7:
            return "read exception status";
        case 8:
            return "diagnostics";
        case 15:
            return "write multiple coils";
        case 16:
            return "write multiple registers";
        case 17:
            return "report server id";
        case 22:
            return "mask write register";
        case 23:
            return "read/write multiple registers";
        default:
            return "function";
    }
}

const char* ModbusExceptionName(uint8_t code) {
    switch (code) {
        case 1:
            return "illegal function";
        case 2:
            return "illegal data address";
        case 3:
            return "illegal data value";
        case 4:
            return "server device failure";
        case 5:
            return "acknowledge";
        case 6:
            return "server device busy";
        case 8:
            return "memory parity error";
        case 10:
            return "gateway path unavailable";
        case 11:
            return "gateway target device failed to respond";
        default:
            return "unknown exception";
    }
}

}  // namespace linecodec
