// How one field input changes over time: a digital input module (8 bits) or
// an analog input channel (16 bits). The value is a function of the time since
// the card was powered up, so a simulated clock makes it exact.
#pragma once

#include <cstdint>
#include <string>

namespace svpc {

struct FieldInput {
    enum class Kind {
        Fixed,   // value
        Walk,    // one bit on, one position higher every periodMs (8 positions, or 16 for analog)
        Count,   // 0, 1, 2, ...: one more every periodMs
        Ramp,    // from, from + step, ... every periodMs; back to from once beyond to
        Square,  // from for periodMs, then to for periodMs, and again
    };

    Kind kind = Kind::Fixed;
    uint32_t value = 0;  // Fixed
    uint32_t from = 0;   // Ramp, Square
    uint32_t to = 0;     // Ramp, Square
    uint32_t step = 0;   // Ramp
    uint32_t periodMs = 0;

    static FieldInput Fixed(uint32_t value);
    static FieldInput Walk(uint32_t periodMs);
    static FieldInput Count(uint32_t periodMs);
    static FieldInput Ramp(uint32_t from, uint32_t to, uint32_t step, uint32_t periodMs);
    static FieldInput Square(uint32_t from, uint32_t to, uint32_t periodMs);

    // The value elapsedMs after power-up, cut to `bits` bits (8 or 16).
    uint32_t ValueAt(uint32_t elapsedMs, unsigned bits) const;
};

}  // namespace svpc
