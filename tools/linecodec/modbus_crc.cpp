/*
 * Computes the CRC-16 that ends Modbus RTU frames, one bit at a time. It also checks that CRC
 * against a frame's last two bytes and appends it low byte first; both of those run ModbusCrc over
 * every byte before the CRC.
 */
#include "modbus_crc.h"

namespace linecodec {

uint16_t ModbusCrc(const uint8_t* bytes, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc = static_cast<uint16_t>(crc ^ bytes[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                                  : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc;
}

bool ModbusCrcMatches(const uint8_t* frame, size_t length) {
    // A frame needs at least one byte for the CRC to cover, plus the two CRC bytes.
    if (length < 3) return false;
    const uint16_t crc = ModbusCrc(frame, length - 2);
    return frame[length - 2] == (crc & 0xFF) && frame[length - 1] == (crc >> 8);
}

void AppendModbusCrc(std::vector<uint8_t>& frame) {
    const uint16_t crc = ModbusCrc(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
}

}  // namespace linecodec
