// Modbus RTU frames as a master sends them and slaves answer them: how long a
// frame is from its first bytes, what its fields are, and a line of text that
// says what it does. Nothing here trusts a length: every field is read only
// where the bytes hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace linecodec {

enum class FrameRole { Request, Reply };

struct ModbusFrame {
    FrameRole role = FrameRole::Request;
    std::vector<uint8_t> bytes;  // the whole frame, CRC included
    bool crcOk = false;
    // The length is the one the function code gives (a frame cut short, or
    // with bytes after its end, is not well formed); for a function of no
    // form known here, the CRC is right.
    bool wellFormed = false;
    uint8_t slave = 0;
    uint8_t function = 0;  // bit 7 cleared
    bool exception = false;
    uint8_t exceptionCode = 0;
    bool hasAddress = false;
    uint16_t address = 0;
    bool hasQuantity = false;
    uint16_t quantity = 0;  // registers or bits
    bool hasValue = false;
    uint16_t value = 0;               // functions 5 and 6
    std::vector<uint16_t> registers;  // read replies (3, 4), write requests (16)
    std::vector<uint8_t> data;        // bit bytes (1, 2, 15) and unknown functions' data
};

// The length of a complete frame from its first `available` bytes: 0 while
// more bytes are needed to tell, -1 for a function whose frames have no form
// known here. Replies carry their own length (exception, byte count, echo).
int ModbusRequestLength(const uint8_t* bytes, size_t available);
int ModbusReplyLength(const uint8_t* bytes, size_t available);

ModbusFrame DecodeModbus(const uint8_t* bytes, size_t length, FrameRole role);

// What the frame does, e.g. "slave 1 read holding registers 0-7 (8)",
// "slave 1 reply 8 registers: 2000 2001 ...", "slave 3 exception 02 illegal
// data address (read holding registers)". The CRC is not part of it.
std::string DescribeModbus(const ModbusFrame& frame);

// "01 03 00 00 00 08 44 0C"
std::string HexBytes(const uint8_t* bytes, size_t length);

}  // namespace linecodec
