// How data lie in the caller's buffer of 16-bit words: bit i is bit (i mod 16)
// of word (i div 16); byte 2k is the low half of word k and byte 2k+1 its high
// half; a 32-bit item takes two words, its low half first. And the BCD form
// of a word (four decimal digits, one per nibble).
#pragma once

#include <cstdint>

namespace applicomsim {

inline bool BufferBit(const uint16_t* buffer, uint32_t i) {
    return (buffer[i / 16] >> (i % 16)) & 1u;
}

inline void SetBufferBit(uint16_t* buffer, uint32_t i, bool on) {
    const auto mask = static_cast<uint16_t>(1u << (i % 16));
    buffer[i / 16] = static_cast<uint16_t>(on ? buffer[i / 16] | mask : buffer[i / 16] & ~mask);
}

inline uint8_t BufferByte(const uint16_t* buffer, uint32_t i) {
    return static_cast<uint8_t>(i % 2 == 0 ? buffer[i / 2] : buffer[i / 2] >> 8);
}

inline void SetBufferByte(uint16_t* buffer, uint32_t i, uint8_t value) {
    uint16_t& word = buffer[i / 2];
    word = static_cast<uint16_t>(i % 2 == 0 ? (word & 0xFF00u) | value
                                            : (word & 0x00FFu) | (value << 8));
}

inline uint32_t BufferDouble(const uint16_t* buffer, uint32_t i) {
    return buffer[2 * i] | (static_cast<uint32_t>(buffer[2 * i + 1]) << 16);
}

inline void SetBufferDouble(uint16_t* buffer, uint32_t i, uint32_t value) {
    buffer[2 * i] = static_cast<uint16_t>(value);
    buffer[2 * i + 1] = static_cast<uint16_t>(value >> 16);
}

// False when the value has more than four decimal digits.
inline bool ToBcd(uint16_t value, uint16_t* bcd) {
    if (value > 9999) return false;
    *bcd = static_cast<uint16_t>((value / 1000) << 12 | (value / 100 % 10) << 8 |
                                 (value / 10 % 10) << 4 | value % 10);
    return true;
}

// False when a nibble is above 9.
inline bool FromBcd(uint16_t bcd, uint16_t* value) {
    uint16_t result = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned digit = (bcd >> shift) & 0xFu;
        if (digit > 9) return false;
        result = static_cast<uint16_t>(result * 10 + digit);
    }
    *value = result;
    return true;
}

}  // namespace applicomsim
