#pragma once

#include <cstdint>

namespace platform {

// Milliseconds from the system tick counter: unsigned 32-bit, wraps after
// about 49.7 days; always compare as unsigned differences.
uint32_t TickCount();

void SleepMs(uint32_t milliseconds);

}  // namespace platform
