/*
 * Builds FieldInput values through one factory per kind, each leaving the fields its kind does not
 * use at zero. ValueAt then turns the time since power-up into a value: the elapsed time is cut
 * into ticks of periodMs, the kind maps the tick count to a value, and the result is masked to the
 * module's bit width.
 */
#include "field_input.h"

namespace svpc {

FieldInput FieldInput::Fixed(uint32_t value) {
    FieldInput input;
    input.value = value;
    return input;
}

FieldInput FieldInput::Walk(uint32_t periodMs) {
    FieldInput input;
    input.kind = Kind::Walk;
    input.periodMs = periodMs;
    return input;
}

FieldInput FieldInput::Count(uint32_t periodMs) {
    FieldInput input;
    input.kind = Kind::Count;
    input.periodMs = periodMs;
    return input;
}

FieldInput FieldInput::Ramp(uint32_t from, uint32_t to, uint32_t step, uint32_t periodMs) {
    FieldInput input;
    input.kind = Kind::Ramp;
    input.from = from;
    input.to = to;
    input.step = step;
    input.periodMs = periodMs;
    return input;
}

FieldInput FieldInput::Square(uint32_t from, uint32_t to, uint32_t periodMs) {
    FieldInput input;
    input.kind = Kind::Square;
    input.from = from;
    input.to = to;
    input.periodMs = periodMs;
    return input;
}

uint32_t FieldInput::ValueAt(uint32_t elapsedMs, unsigned bits) const {
    // Shifting a 32-bit 1 by 32 or more is undefined in C++, so widths of 32 and above take the
    // all-ones mask directly.
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    // A period of 0 would never move: such an input stays at its first value.
    const uint32_t ticks = periodMs == 0 ? 0 : elapsedMs / periodMs;
    uint32_t result = 0;
    switch (kind) {
        case Kind::Fixed:
            result = value;
            break;
        case Kind::Walk:
            // The lit bit wraps at the module width: with 8 bits, tick 10 lights bit 10 % 8 = 2,
            // giving 4.
            result = 1u << (ticks % bits);
            break;
        case Kind::Count:
            result = ticks;
            break;
        case Kind::Ramp: {
            // Steps from `from` up to the last value not beyond `to`.
            const uint32_t steps = (step == 0 || to < from) ? 1 : (to - from) / step + 1;
            result = from + (ticks % steps) * step;
            break;
        }
        case Kind::Square:
            // Even ticks give from and odd ticks give to, so each level lasts one period.
            result = (ticks % 2 == 0) ? from : to;
            break;
    }
    // The mask also wraps Count: on 8 bits, tick 256 reads 0.
    return result & mask;
}

}  // namespace svpc
