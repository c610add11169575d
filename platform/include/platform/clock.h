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

// Where TickCount and SleepMs take their time. By default the system's tick
// counter and sleep; a test may put a clock of its own in their place (a
// simulated one, on which a wait of seconds costs no real time). Process-wide;
// MicrosecondCount always reads the system's clock.
class TickClock {
public:
    virtual uint32_t TickCount() = 0;
    virtual void SleepMs(uint32_t milliseconds) = 0;

protected:
    ~TickClock() = default;
};

// clock nullptr: the system's clock again. The clock must outlive its use.
void SetTickClock(TickClock* clock);

}  // namespace platform
