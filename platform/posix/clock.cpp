/*
 * Monotonic time natively: a millisecond tick that wraps at 32 bits, a microsecond count and a
 * sleep, all read from CLOCK_MONOTONIC.
 */
#include "platform/clock.h"

#include <ctime>

#include "system_clock.h"

namespace platform {

uint32_t SystemTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps like the Windows tick counter
}

uint64_t MicrosecondCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

void SystemSleepMs(uint32_t milliseconds) {
    timespec wait{static_cast<time_t>(milliseconds / 1000u),
                  static_cast<long>(milliseconds % 1000u) * 1000000L};
    // nanosleep writes the time still left into wait, so a sleep cut short by a signal resumes
    // with the rest only: 1500 ms interrupted after 400 ms sleeps 1100 ms more.
    while (nanosleep(&wait, &wait) != 0) {
    }
}

}  // namespace platform
