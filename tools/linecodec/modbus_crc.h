// CRC-16/MODBUS: preset 0xFFFF, reflected polynomial 0xA001, no final XOR;
// sent low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace linecodec {

uint16_t ModbusCrc(const uint8_t* bytes, size_t length);

// True when the frame's last two bytes are the CRC of the bytes before them.
bool ModbusCrcMatches(const uint8_t* frame, size_t length);

// Appends the CRC, low byte first.
void AppendModbusCrc(std::vector<uint8_t>& frame);

}  // namespace linecodec
