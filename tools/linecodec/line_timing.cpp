/*
 * Works out how long characters and frame-ending silences take on a serial line from its baud
 * rate, parity, data bits and stop bits, and converts parity letters to names and to one
 * upper-case form. CharacterBits gives the bit count, and CharactersUs turns it into time; the
 * single-character and frame-silence times are both built on CharactersUs.
 */
#include "line_timing.h"

namespace linecodec {

uint32_t CharacterBits(const LineFormat& format) {
    const bool parityBit = format.parity != 'N' && format.parity != 'n';
    // Any parity letter other than N or n counts as a parity bit. For example, 8N1 gives 1 + 8 + 0
    // + 1 = 10 bits and 8E1 gives 11.
    return 1u + format.dataBits + (parityBit ? 1u : 0u) + format.stopBits;
}

uint32_t CharacterUs(const LineFormat& format) {
    return static_cast<uint32_t>(CharactersUs(format, 1));
}

uint64_t CharactersUs(const LineFormat& format, uint64_t count) {
    if (format.baud == 0) return 0;
    // Multiplying before dividing keeps the fraction until the end. For example, 10 bits at 9600
    // baud gives 10 * 1000000 / 9600 = 1041 us, truncated.
    return count * CharacterBits(format) * 1'000'000ull / format.baud;
}

uint32_t FrameSilenceUs(const LineFormat& format) {
    if (format.baud > 19200) return 1750;
    // Thirty-five characters divided by ten gives 3.5 characters without a fraction. At 9600 baud
    // 8N1 that is 364583 / 10 = 36458 us.
    return static_cast<uint32_t>(CharactersUs(format, 35) / 10);
}

const char* ParityName(char parity) {
    switch (parity) {
        case 'N':
        case 'n':
            return "none";
        case 'E':
        case 'e':
            return "even";
        case 'O':
        case 'o':
            return "odd";
        default:
            return "?";
    }
}

bool ParseParity(char letter, char* parity) {
    switch (letter) {
        case 'N':
        case 'n':
            *parity = 'N';
            return true;
        case 'E':
        case 'e':
            *parity = 'E';
            return true;
        case 'O':
        case 'o':
            *parity = 'O';
            return true;
        default:
            // On an unknown letter, *parity is left as it was.
            return false;
    }
}

}  // namespace linecodec
