// The watcher thread of an open box port: it waits for the port's
// "character received" and "transmit queue empty" events and, on a received
// character, reads the port's error and queue status, which clears any
// recorded line error. It reads no data and shares no driver variable. It
// watches until it is stopped: a wait that fails is followed by a pause (1 ms
// doubling to 100 ms while failures go on) and a new wait.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/serial.h"
#include "platform/thread.h"

namespace grl40 {

class PortWatcher {
public:
    // Starts the thread at time-critical priority on an open port.
    // False when the thread could not be started.
    bool Start(platform::serial::Handle port);

    // Asks the thread to end and ends its wait with SetEventMask(port, 0),
    // repeated until the thread has left its loop or boundMs have passed.
    // True when it has ended (or none was started). Runs before the port is
    // closed; on false the caller closes the port, which ends any wait.
    bool EndWait(uint32_t boundMs);
    // Joins the thread. Does nothing when no thread was started.
    void Join();

    bool Running() const { return thread_.Started(); }
    // Waits that reported an event, and waits that failed, since Start.
    uint32_t EventsSeen() const { return eventsSeen_; }
    uint32_t FailedWaits() const { return failedWaits_; }

private:
    static void Body(void* self);
    void Watch();

    platform::serial::Handle port_ = nullptr;
    platform::Thread thread_;
    // Thread control only (not driver data): asked to end, has ended.
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> finished_{false};
    std::atomic<uint32_t> eventsSeen_{0};
    std::atomic<uint32_t> failedWaits_{0};
};

}  // namespace grl40
