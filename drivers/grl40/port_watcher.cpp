#include "port_watcher.h"

#include "platform/clock.h"

namespace grl40 {

namespace serial = platform::serial;

namespace {

constexpr uint32_t kWatchedEvents = serial::kEventRxChar | serial::kEventTxEmpty;

// Stop re-issues SetEventMask(port, 0) at this interval until the thread has
// left its wait: a wait entered just after one call is ended by the next.
constexpr uint32_t kStopRetryMs = 1;

// After a failed wait the watcher pauses before waiting again: 1 ms, doubled
// at each further failure in a row up to this bound, so that a port whose
// waits keep failing never spins a time-critical thread, and line errors are
// still cleared ten times a second.
constexpr uint32_t kRetryBoundMs = 100;

void ClearLineErrors(serial::Handle port) {
    uint32_t errors = 0;
    serial::QueueStatus status{};
    serial::ClearErrors(port, &errors, &status);
}

}  // namespace

bool PortWatcher::Start(serial::Handle port) {
    port_ = port;
    stopRequested_ = false;
    finished_ = false;
    eventsSeen_ = 0;
    failedWaits_ = 0;
    return thread_.Start(&PortWatcher::Body, this, platform::ThreadPriority::TimeCritical);
}

void PortWatcher::Body(void* self) { static_cast<PortWatcher*>(self)->Watch(); }

void PortWatcher::Watch() {
    serial::SetEventMask(port_, kWatchedEvents);
    uint32_t pauseMs = 0;
    while (!stopRequested_) {
        uint32_t events = 0;
        if (serial::WaitEvent(port_, &events)) {
            pauseMs = 0;
            ++eventsSeen_;
            if ((events & serial::kEventRxChar) != 0) ClearLineErrors(port_);
            continue;
        }
        // The wait was cut short: by Stop (which asked first), or by the port
        // or its driver. The watcher stays until the port is closed: it
        // clears the line errors the wait would have let it clear, pauses,
        // sets its events again (whatever cut the wait may have cleared
        // them) and waits again.
        if (stopRequested_) break;
        ++failedWaits_;
        ClearLineErrors(port_);
        pauseMs = pauseMs == 0 ? 1 : (pauseMs * 2 > kRetryBoundMs ? kRetryBoundMs : pauseMs * 2);
        platform::SleepMs(pauseMs);
        if (!stopRequested_) serial::SetEventMask(port_, kWatchedEvents);
    }
    finished_ = true;
}

bool PortWatcher::EndWait(uint32_t boundMs) {
    if (!thread_.Started()) return true;
    stopRequested_ = true;
    const uint32_t t0 = platform::TickCount();
    while (!finished_) {
        serial::SetEventMask(port_, 0);
        if (platform::TickCount() - t0 > boundMs) return false;
        platform::SleepMs(kStopRetryMs);
    }
    return true;
}

void PortWatcher::Join() {
    thread_.Join();
    port_ = nullptr;
}

}  // namespace grl40
