// Character and silence times on an asynchronous serial line.
#pragma once

#include <cstdint>

namespace linecodec {

struct LineFormat {
    uint32_t baud = 9600;
    char parity = 'N';  // N, E, O (either case)
    uint8_t dataBits = 8;
    uint8_t stopBits = 1;
};

// Bits of one character: start, data, parity when there is one, stop.
uint32_t CharacterBits(const LineFormat& format);
// Microseconds one character takes on the line (0 for a baud rate of 0).
uint32_t CharacterUs(const LineFormat& format);
// Microseconds count characters take on the line.
uint64_t CharactersUs(const LineFormat& format, uint64_t count);
// The silence that ends a Modbus RTU frame: 3.5 characters, and 1750 us
// at any rate above 19200 baud.
uint32_t FrameSilenceUs(const LineFormat& format);

const char* ParityName(char parity);          // "none", "even", "odd", "?"
bool ParseParity(char letter, char* parity);  // N/E/O in either case, to upper case

}  // namespace linecodec
