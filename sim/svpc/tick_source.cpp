/*
 * Defines the two clock reads that need more than their header: the platform tick counter, and the
 * simulated clock's driver-side read.
 */
#include "tick_source.h"

#include "platform/clock.h"

namespace svpc {

uint32_t PlatformTicks::NowMs() { return platform::TickCount(); }

uint32_t SimulatedClock::ReadTick() {
    tickReads_.fetch_add(1);
    const uint32_t step = advancePerRead_.load();
    // fetch_add returns the old time, so adding step yields the new one: from 100 with step 5, the
    // read returns 105.
    return now_.fetch_add(step) + step;
}

}  // namespace svpc
