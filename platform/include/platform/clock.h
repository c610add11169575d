#pragma once

#include <cstdint>

namespace platform {

// Milliseconds from the system tick counter: unsigned 32-bit, wraps after
// about 49.7 days; always compare as unsigned differences.
uint32_t TickCount();

// Microseconds from a monotonic clock much finer than the tick counter (the
// performance counter on Windows, whose tick counter moves in steps of 10 to
// 16 ms): for intervals of a few characters on a serial line. Does not wrap
// in practice (64 bits).
uint64_t MicrosecondCount();

void SleepMs(uint32_t milliseconds);

}  // namespace platform
