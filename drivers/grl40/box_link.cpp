#include "box_link.h"

#include <new>

#include "platform/clock.h"
#include "platform/serial.h"
#include "port_watcher.h"

namespace grl40 {

namespace serial = platform::serial;

namespace {

// Process-wide: one box, one port, one watcher (none when the library loads).
serial::Handle portHandle = nullptr;

// Never destroyed: the library does no clean-up of its own when it is unloaded
// or the process ends (Stop releases the port and the thread). A destructor
// would join a watcher still waiting and hold the process for ever.
alignas(PortWatcher) unsigned char watcherStorage[sizeof(PortWatcher)];
PortWatcher& Watcher() {
    static PortWatcher* const watcher = new (watcherStorage) PortWatcher();
    return *watcher;
}

// The port's current settings with the fixed line settings applied; every
// other setting (handshake, flow control) keeps the value read.
bool ApplyLineSettings(serial::Handle port) {
    serial::LineState state{};
    if (!serial::GetState(port, state)) return false;
    serial::SetLineSettings(state, serial::LineSettings{kBaudRate, 'N', 8, 1});
    serial::SetParityCheck(state, false);
    serial::SetBinaryMode(state, true);
    serial::SetRtsControl(state, serial::RtsControl::Disable);
    return serial::SetState(port, state);
}

// Bounds the writes of the port (its read time-outs are left as they were).
// Every other time-out keeps the value read: the exchange reads only bytes
// already waiting.
bool BoundWrites(serial::Handle port) {
    serial::Timeouts timeouts{};
    if (!serial::GetTimeouts(port, timeouts)) return false;
    timeouts.writeTotalMultiplier = 0;
    timeouts.writeTotalConstant = kByteWriteBoundMs;
    return serial::SetTimeouts(port, timeouts);
}

void CloseHandleOnly() {
    serial::Close(portHandle);
    portHandle = nullptr;
}

}  // namespace

int32_t BoxOpenPort(int portNumber) {
    BoxClosePort();  // at most one port and one watcher

    portHandle = serial::Open(portNumber, serial::OpenMode::Overlapped);
    if (portHandle == nullptr) return -1;

    (void)serial::SetQueueSizes(portHandle, kQueueBytes, kQueueBytes);

    if (!ApplyLineSettings(portHandle) || !BoundWrites(portHandle)) {
        CloseHandleOnly();
        return -1;
    }
    if (!Watcher().Start(portHandle)) {
        CloseHandleOnly();
        return -1;
    }
    return 0;
}

void BoxClosePort() {
    PortWatcher& watcher = Watcher();
    if (watcher.Running()) {
        if (!watcher.EndWait(kWatcherStopBoundMs) && portHandle != nullptr) {
            CloseHandleOnly();  // closing the port ends any wait
        }
        watcher.Join();
    }
    if (portHandle != nullptr) CloseHandleOnly();
}

bool BoxPortIsOpen() { return portHandle != nullptr; }

int32_t ReadReplyByte() {
    if (portHandle == nullptr) return -1;
    const uint32_t t0 = platform::TickCount();
    for (;;) {
        serial::QueueStatus status{};
        if (serial::ClearErrors(portHandle, nullptr, &status) && status.inQueue >= 1) {
            uint8_t byte = 0;
            uint32_t got = 0;
            if (!serial::Read(portHandle, &byte, 1, &got) || got != 1) return -1;
            return byte;
        }
        if (platform::TickCount() - t0 > kReplyTimeoutMs) return -1;
    }
}

void SendByte(uint8_t byte) {
    if (portHandle == nullptr) return;
    (void)serial::Write(portHandle, &byte, 1, nullptr);
}

void DiscardQueues() {
    if (portHandle == nullptr) return;
    (void)serial::Purge(portHandle, serial::kPurgeRxClear | serial::kPurgeTxClear);
}

void WaitUntilTransmitted(uint32_t boundMs) {
    if (portHandle == nullptr) return;  // nothing to wait for
    const uint32_t t0 = platform::TickCount();
    for (;;) {
        serial::QueueStatus status{};
        if (!serial::ClearErrors(portHandle, nullptr, &status) || status.outQueue == 0) return;
        if (platform::TickCount() - t0 >= boundMs) return;
        platform::SleepMs(1);
    }
}

}  // namespace grl40
