// TickCount and SleepMs: the system's clock, or the one a test put in its place.
#include <atomic>

#include "platform/clock.h"
#include "system_clock.h"

namespace platform {
namespace {
std::atomic<TickClock*> replacement{nullptr};
}  // namespace

void SetTickClock(TickClock* clock) { replacement.store(clock); }

uint32_t TickCount() {
    TickClock* clock = replacement.load(std::memory_order_relaxed);
    return clock != nullptr ? clock->TickCount() : SystemTickCount();
}

void SleepMs(uint32_t milliseconds) {
    TickClock* clock = replacement.load(std::memory_order_relaxed);
    if (clock != nullptr) {
        clock->SleepMs(milliseconds);
    } else {
        SystemSleepMs(milliseconds);
    }
}

}  // namespace platform
