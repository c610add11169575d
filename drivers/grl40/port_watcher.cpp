#include "port_watcher.h"

#include "platform/clock.h"

namespace grl40 {

namespace serial = platform::serial;

namespace {

constexpr uint32_t kWatchedEvents = serial::kEventRxChar | serial::kEventTxEmpty;

// Stop re-issues SetEventMask(port, 0) at this interval until the thread has
// left its wait: a wait entered just after one call is ended by the next.
constexpr uint32_t kStopRetryMs = 1;

}  // namespace

bool PortWatcher::Start(serial::Handle port) {
    port_ = port;
    stopRequested_ = false;
    finished_ = false;
    return thread_.Start(&PortWatcher::Body, this, platform::ThreadPriority::TimeCritical);
}

void PortWatcher::Body(void* self) { static_cast<PortWatcher*>(self)->Watch(); }

void PortWatcher::Watch() {
    serial::SetEventMask(port_, kWatchedEvents);
    while (!stopRequested_) {
        uint32_t events = 0;
        // Ends with false only when the wait is cut short (mask set to 0 by
        // Stop, or the port closed). Looping on such a failure would spin a
        // time-critical thread, so any false ends the watcher.
        if (!serial::WaitEvent(port_, &events)) break;
        if ((events & serial::kEventRxChar) != 0) {
            uint32_t errors = 0;
            serial::QueueStatus status{};
            serial::ClearErrors(port_, &errors, &status);
        }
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
