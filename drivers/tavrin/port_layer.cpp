#include "port_layer.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/messages.h"

namespace tavrin {
namespace {

namespace serial = platform::serial;

constexpr int32_t kFirstPort = 1;
constexpr int32_t kLastPort = 9;
constexpr int32_t kLastOfferedPort = 8;
constexpr uint32_t kPurgeAll =
    serial::kPurgeTxAbort | serial::kPurgeRxAbort | serial::kPurgeTxClear | serial::kPurgeRxClear;
constexpr serial::Timeouts kWorkTimeouts{0xFFFFFFFFu, 0, kPortTimeoutMs, 0, kPortTimeoutMs};

struct PortEntry {
    serial::Handle handle;
    serial::LineState savedState;    // as found at the last OpenPort or TestPort
    serial::Timeouts savedTimeouts;  // as found at the last TestPort; zero before
    serial::LineState workState;     // last state built by OpenPort; kept between opens
    // The device refused the automatic RTS toggle: WriteBytes raises RTS around
    // each write itself.
    bool manualRts;
    // The device has no RTS line to drive (a pseudo-terminal): stop trying.
    bool noRtsLine;
    // Line timing, microseconds of platform::MicrosecondCount: when the line
    // has carried the last frame written, and when received bytes were last
    // seen waiting; 0 when nothing was since the port was opened.
    uint64_t sentEndUs;
    uint64_t receivedUs;
};

// Indexed by port number; entry 0 is never used. Zero at load.
PortEntry portTable[kLastPort + 1];

bool ValidPort(int32_t port) { return port >= kFirstPort && port <= kLastPort; }

serial::Handle HandleOf(int32_t port) { return ValidPort(port) ? portTable[port].handle : nullptr; }

int32_t LastErrorResult() { return SystemErrorResult(serial::LastError()); }

// Drives RTS for manual toggling; a device without the line is remembered so
// that no further attempt is made.
void DriveRts(PortEntry& entry, bool on) {
    if (!entry.manualRts || entry.noRtsLine) return;
    if (!serial::SetRts(entry.handle, on) && serial::LastError() == serial::kErrorNotSupported) {
        entry.noRtsLine = true;
    }
}

// Polls the output queue until it is empty. False when the query fails or the
// queue is still not empty after limitMs.
bool WaitOutputEmpty(serial::Handle handle, uint32_t limitMs) {
    const uint32_t start = platform::TickCount();
    for (;;) {
        serial::QueueStatus status{};
        uint32_t errors = 0;
        if (!serial::ClearErrors(handle, &errors, &status)) return false;
        if (status.outQueue == 0) return true;
        if (platform::TickCount() - start >= limitMs) return false;
        platform::SleepMs(1);
    }
}

// Time for the line to carry a full output queue at the port's speed, plus
// the write time-out: the bound of the wait before each full piece, so that a
// line that never drains (flow stopped) fails the write instead of hanging.
uint32_t DrainLimitMs(const PortEntry& entry) {
    const uint32_t baud = serial::GetLineSettings(entry.workState).baudRate;
    const uint64_t bitsPerQueue = static_cast<uint64_t>(kQueueSize) * 11u * 1000u;
    const uint64_t drain = baud == 0 ? 0 : bitsPerQueue / baud;
    const uint64_t limit = drain + kPortTimeoutMs;
    return limit > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(limit);
}

// One character time at the port's speed (11 bits), rounded up: the last
// byte leaves the shift register after the queue reports empty.
uint32_t CharacterTimeMs(const PortEntry& entry) {
    const uint32_t baud = serial::GetLineSettings(entry.workState).baudRate;
    if (baud == 0) return 1;
    return (11u * 1000u + baud - 1) / baud;
}

// Bits of one character with the port's framing: start, data, parity, stop.
uint32_t BitsPerCharacter(const serial::LineSettings& line) {
    const uint32_t parity = line.parity == 'N' || line.parity == 'n' ? 0 : 1;
    return 1u + line.dataBits + parity + line.stopBits;
}

// Microseconds the line takes to carry `bytes` characters.
uint64_t LineTimeUs(const PortEntry& entry, uint32_t bytes) {
    const serial::LineSettings line = serial::GetLineSettings(entry.workState);
    if (line.baudRate == 0) return 0;
    return (uint64_t{bytes} * BitsPerCharacter(line) * 1000000u + line.baudRate - 1) /
           line.baudRate;
}

uint32_t SilenceUs(const PortEntry& entry) {
    const serial::LineSettings line = serial::GetLineSettings(entry.workState);
    if (line.baudRate == 0) return 0;
    if (line.baudRate > kFastLineBaud) return kFastLineSilenceUs;
    // 3.5 characters, rounded up.
    return static_cast<uint32_t>(
        (uint64_t{35} * BitsPerCharacter(line) * 100000u + line.baudRate - 1) / line.baudRate);
}

bool WritePiece(serial::Handle handle, const uint8_t* data, uint32_t length) {
    uint32_t written = 0;
    return serial::Write(handle, data, length, &written);
}

// Everything an open does once the device is open: keep the state found, set
// the events, queues, purge, time-outs and line settings. False with the
// failing call's error left for LastError().
bool ConfigurePort(int32_t port, PortEntry& entry, serial::Handle handle, int32_t baud, char parity,
                   int32_t dataBits, int32_t stopBits, int32_t rtsToggle) {
    if (!serial::GetState(handle, entry.savedState)) return false;
    if (!serial::SetEventMask(handle, serial::kEventRxChar)) return false;
    if (!serial::SetQueueSizes(handle, kQueueSize, kQueueSize)) return false;
    if (!serial::Purge(handle, kPurgeAll)) return false;
    if (!serial::SetTimeouts(handle, kWorkTimeouts)) return false;

    char definition[96];
    std::snprintf(definition, sizeof definition, "COM%d: baud=%ld parity=%c data=%d stop=%d",
                  static_cast<int>(port), static_cast<long>(baud), parity,
                  static_cast<int>(dataBits), static_cast<int>(stopBits));
    if (!serial::BuildState(definition, entry.workState)) return false;

    entry.manualRts = false;
    entry.noRtsLine = false;
    if (rtsToggle == 1) serial::SetRtsControl(entry.workState, serial::RtsControl::Toggle);
    if (serial::SetState(handle, entry.workState)) return true;
    if (rtsToggle != 1 || serial::LastError() != serial::kErrorNotSupported) return false;

    // The device has no automatic RTS toggle (many USB adapters, Wine, a
    // native line without RS-485 support): keep RTS low and raise it around
    // each write.
    serial::SetRtsControl(entry.workState, serial::RtsControl::Disable);
    if (!serial::SetState(handle, entry.workState)) return false;
    entry.manualRts = true;
    if (!serial::SetRts(handle, false) && serial::LastError() == serial::kErrorNotSupported) {
        entry.noRtsLine = true;
    }
    return true;
}

}  // namespace

int32_t OpenPort(int32_t port, int32_t baud, char parity, int32_t dataBits, int32_t stopBits,
                 int32_t rtsToggle) {
    if (!ValidPort(port)) return -1;
    PortEntry& entry = portTable[port];

    serial::Handle handle = serial::Open(port, serial::OpenMode::Plain);
    if (handle == nullptr) {
        if (entry.handle == nullptr) return LastErrorResult();
        // Still held from an earlier open of this library: let it go as it is
        // and take the port again.
        serial::Close(entry.handle);
        entry.handle = nullptr;
        entry.manualRts = false;
        handle = serial::Open(port, serial::OpenMode::Plain);
        if (handle == nullptr) return LastErrorResult();
    }

    const bool held = entry.handle != nullptr;
    const bool wasManual = entry.manualRts;
    const bool hadNoLine = entry.noRtsLine;
    if (!ConfigurePort(port, entry, handle, baud, parity, dataBits, stopBits, rtsToggle)) {
        const int32_t result = LastErrorResult();
        serial::Close(handle);
        // The held handle, if any, keeps its own way of driving RTS.
        entry.manualRts = held && wasManual;
        entry.noRtsLine = held && hadNoLine;
        return result;
    }

    // A system that lets the port be opened twice: the older handle is
    // replaced, so release it rather than lose it.
    if (held) serial::Close(entry.handle);
    entry.handle = handle;
    entry.sentEndUs = 0;  // the open purged both queues: a silent line
    entry.receivedUs = 0;
    return port;
}

int32_t TestPort(int32_t port) {
    if (!ValidPort(port)) return -1;
    PortEntry& entry = portTable[port];
    serial::Handle handle = serial::Open(port, serial::OpenMode::Overlapped);
    if (handle == nullptr) return LastErrorResult();

    int32_t result = 0;
    if (!serial::GetState(handle, entry.savedState)) result = LastErrorResult();
    if (!serial::GetTimeouts(handle, entry.savedTimeouts) && result == 0) {
        result = LastErrorResult();
    }
    serial::Close(handle);
    return result;
}

int32_t ClosePort(int32_t port) {
    if (!ValidPort(port)) return 0;
    PortEntry& entry = portTable[port];
    if (entry.handle == nullptr) return 0;

    if (!serial::SetState(entry.handle, entry.savedState)) return -1;
    int32_t result = 0;
    if (!serial::SetTimeouts(entry.handle, entry.savedTimeouts)) result = LastErrorResult();
    serial::Close(entry.handle);
    entry.handle = nullptr;
    entry.manualRts = false;
    entry.noRtsLine = false;
    return result;
}

serial::Handle GetPortHandle(int32_t port) { return HandleOf(port); }

uint32_t BytesWaiting(int32_t port) {
    serial::Handle handle = HandleOf(port);
    if (handle == nullptr) return 0;
    uint32_t errors = 0;
    serial::QueueStatus status{};
    if (!serial::ClearErrors(handle, &errors, &status)) return 0;
    if (status.inQueue > 0) {
        // The receiver takes (or purges) every byte it sees waiting, so bytes
        // seen here arrived since the last look.
        portTable[port].receivedUs = platform::MicrosecondCount();
    }
    return status.inQueue;
}

int32_t ReadByte(int32_t port) {
    serial::Handle handle = HandleOf(port);
    if (handle == nullptr) return -1;
    uint8_t byte = 0;
    uint32_t read = 0;
    if (!serial::Read(handle, &byte, 1, &read) || read != 1) return -1;
    return byte;
}

int32_t ReadBytes(int32_t port, uint8_t* buffer, int32_t count) {
    if (count <= 0) return 0;
    if (buffer == nullptr) return -1;
    int32_t stored = 0;
    while (stored < count) {
        // What is waiting comes in one read (the exchange asks only for bytes
        // already reported), and the thread's messages are still looked at
        // once per byte stored. The handle is looked up again for every read:
        // a message dispatched below may close the port.
        serial::Handle handle = HandleOf(port);
        uint32_t read = 0;
        if (handle == nullptr ||
            !serial::Read(handle, buffer + stored, static_cast<uint32_t>(count - stored), &read) ||
            read == 0) {
            return -1;  // nothing read, as ReadByte reports it
        }
        stored += static_cast<int32_t>(read);
        for (uint32_t i = 0; i < read; ++i) platform::DispatchPendingMessage();
    }
    return stored;
}

int32_t WriteBytes(int32_t port, const uint8_t* buffer, int32_t length) {
    serial::Handle handle = HandleOf(port);
    if (handle == nullptr || length < 0 || (buffer == nullptr && length > 0)) return -1;
    PortEntry& entry = portTable[port];

    const uint32_t total = static_cast<uint32_t>(length);
    const uint32_t fullPieces = total / kWritePiece;
    const uint32_t rest = total % kWritePiece;

    const uint64_t startUs = platform::MicrosecondCount();
    DriveRts(entry, true);
    int32_t result = static_cast<int32_t>(fullPieces);
    for (uint32_t piece = 0; piece < fullPieces && result >= 0; ++piece) {
        if (!WaitOutputEmpty(handle, DrainLimitMs(entry)) ||
            !WritePiece(handle, buffer + piece * kWritePiece, kWritePiece)) {
            result = -1;
        }
    }
    if (result >= 0 && rest > 0 && !WritePiece(handle, buffer + fullPieces * kWritePiece, rest)) {
        result = -1;
    }
    if (entry.manualRts && !entry.noRtsLine) {
        // Keep the line driven until the last byte has left.
        if (WaitOutputEmpty(handle, kPortTimeoutMs)) platform::SleepMs(CharacterTimeMs(entry));
        DriveRts(entry, false);
    }
    // The frame's last byte leaves the line its line time after the first one
    // was handed over (or now, when the write itself waited for longer).
    const uint64_t endUs =
        std::max(startUs + LineTimeUs(entry, total), platform::MicrosecondCount());
    entry.sentEndUs = std::max(entry.sentEndUs, endUs);
    return result;
}

int32_t FindFreePort() {
    for (int32_t port = kFirstPort; port <= kLastPort; ++port) {
        if (OpenPort(port, 1200, 'N', 8, 1, 0) == port) {
            ClosePort(port);
            return port <= kLastOfferedPort ? port : -1;
        }
    }
    return -1;
}

bool PurgePort(int32_t port, uint32_t flags) {
    serial::Handle handle = HandleOf(port);
    return handle != nullptr && serial::Purge(handle, flags);
}

uint32_t LineSilenceUs(int32_t port) {
    return HandleOf(port) != nullptr ? SilenceUs(portTable[port]) : 0;
}

bool LineSilent(int32_t port) {
    if (HandleOf(port) == nullptr) return true;
    const PortEntry& entry = portTable[port];
    const uint64_t lastUs = std::max(entry.sentEndUs, entry.receivedUs);
    return platform::MicrosecondCount() >= lastUs + SilenceUs(entry);
}

}  // namespace tavrin
