// The GRL40 box's frames: two bytes from the PC (outputs 0-14, bit 7 of the
// second byte always 0) and two bytes back (inputs 0-14; bit 7 of the second
// byte is not an input). No address, no checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace linecodec {

inline constexpr size_t kGrl40FrameLength = 2;

struct Grl40Frame {
    bool complete = false;    // both bytes
    uint16_t bits = 0;        // outputs or inputs 0-14
    bool highBitSet = false;  // bit 7 of the second byte
};

Grl40Frame DecodeGrl40(const uint8_t* bytes, size_t length);

// "outputs 0x0005 (0 2)", "inputs 0x4001 (0 14), bit 15 set",
// "outputs, one byte 0x05 of two". A request with bit 15 set is flagged:
// the PC never sends it.
std::string DescribeGrl40(const Grl40Frame& frame, bool request);

}  // namespace linecodec
