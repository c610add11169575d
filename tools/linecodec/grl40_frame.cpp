/*
 * Decodes up to two bytes into a 15-bit value plus the separate top bit, and formats the result as
 * text listing the bits that are on.
 */
#include "grl40_frame.h"

#include <cstdio>

namespace linecodec {

Grl40Frame DecodeGrl40(const uint8_t* bytes, size_t length) {
    Grl40Frame f;
    if (length >= 1) f.bits = bytes[0];
    if (length >= 2) {
        f.complete = true;
        // The first byte gives bits 0-7 and the low seven bits of the second byte give bits 8-14:
        // bytes 0x05 0x40 give 0x4005, so bits 0, 2 and 14.
        f.bits = static_cast<uint16_t>(f.bits | (bytes[1] & 0x7F) << 8);
        f.highBitSet = (bytes[1] & 0x80) != 0;
    }
    return f;
}

std::string DescribeGrl40(const Grl40Frame& f, bool request) {
    const char* what = request ? "outputs" : "inputs";
    char text[32];
    if (!f.complete) {
        std::snprintf(text, sizeof text, "0x%02X", f.bits);
        return std::string(what) + ", one byte " + text + " of two";
    }
    std::snprintf(text, sizeof text, "0x%04X", f.bits);
    std::string out = std::string(what) + " " + text + " (";
    bool first = true;
    for (int bit = 0; bit < 15; ++bit) {
        if ((f.bits >> bit & 1) == 0) continue;
        if (!first) out += ' ';
        out += std::to_string(bit);
        first = false;
    }
    // If first is still true, no bit was on, giving "outputs 0x0000 (none on)".
    out += first ? "none on)" : ")";
    if (f.highBitSet) out += request ? ", bit 15 set (the PC never sends it)" : ", bit 15 set";
    return out;
}

}  // namespace linecodec
