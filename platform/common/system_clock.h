// The system's tick counter and sleep, one implementation per platform.
#pragma once

#include <cstdint>

namespace platform {

uint32_t SystemTickCount();
void SystemSleepMs(uint32_t milliseconds);

}  // namespace platform
