// Serial ports, with the semantics of the Windows communication calls.
//
// Every function mirrors one Windows call (named in its comment) so that the
// drivers' port layers read the same on both targets. Failures leave a
// Windows-style error code for LastError() (2 not found, 5 access denied or
// busy, 6 invalid handle, 31 device not functioning, 50 not supported,
// 87 invalid parameter, 995 operation aborted).
//
// Port naming: COMn is "COMn" on Windows. Natively it is the device (or link)
// "comn" in the directory named by TERVOLAN_COM_DIR when that variable is set,
// and /dev/ttyS<n-1> otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace platform::serial {

struct Port;
using Handle = Port*;  // nullptr: no port

enum ErrorCode : uint32_t {
    kErrorFileNotFound = 2,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorGenFailure = 31,
    kErrorNotSupported = 50,
    kErrorInvalidParameter = 87,
    kErrorOperationAborted = 995,
};

enum EventMask : uint32_t {
    kEventRxChar = 0x0001,   // EV_RXCHAR
    kEventTxEmpty = 0x0004,  // EV_TXEMPTY
};

enum PurgeFlags : uint32_t {
    kPurgeTxAbort = 0x1,
    kPurgeRxAbort = 0x2,
    kPurgeTxClear = 0x4,
    kPurgeRxClear = 0x8,
};

enum class OpenMode { Plain, Overlapped };
enum class RtsControl : uint8_t { Disable = 0, Enable = 1, Handshake = 2, Toggle = 3 };

// A port's state (a DCB on Windows, the terminal settings natively), opaque so
// that a state read from a port can be written back exactly.
struct LineState {
    alignas(8) unsigned char bytes[160];
};

struct LineSettings {
    uint32_t baudRate;
    char parity;  // 'N', 'E', 'O', 'M', 'S'
    uint8_t dataBits;
    uint8_t stopBits;  // 1 or 2
};

// COMMTIMEOUTS
struct Timeouts {
    uint32_t readInterval;
    uint32_t readTotalMultiplier;
    uint32_t readTotalConstant;
    uint32_t writeTotalMultiplier;
    uint32_t writeTotalConstant;
};

struct QueueStatus {
    uint32_t inQueue;   // received bytes waiting
    uint32_t outQueue;  // bytes still to send
};

uint32_t LastError();

// The device name of COMn, for messages and tests.
std::string DevicePath(int portNumber);

// CreateFileA("COMn", read/write, not shared, OPEN_EXISTING, plain or
// overlapped). nullptr on failure.
Handle Open(int portNumber, OpenMode mode);
// CloseHandle. Ends a pending WaitEvent.
bool Close(Handle port);

bool GetState(Handle port, LineState& state);        // GetCommState
bool SetState(Handle port, const LineState& state);  // SetCommState
bool GetTimeouts(Handle port, Timeouts& timeouts);   // GetCommTimeouts
bool SetTimeouts(Handle port, const Timeouts& timeouts);
bool SetQueueSizes(Handle port, uint32_t inBytes, uint32_t outBytes);  // SetupComm
bool Purge(Handle port, uint32_t flags);                               // PurgeComm
// ClearCommError: clears line-error conditions; errors and status may be null.
bool ClearErrors(Handle port, uint32_t* errors, QueueStatus* status);

// BuildCommDCBA: "COMn: baud=... parity=... data=... stop=..."; the parity
// letter may come in either case. Fields not named keep their value.
bool BuildState(const char* definition, LineState& state);
// Direct edits of a state.
void SetLineSettings(LineState& state, const LineSettings& settings);
LineSettings GetLineSettings(const LineState& state);
void SetBinaryMode(LineState& state, bool binary);
void SetParityCheck(LineState& state, bool check);
void SetRtsControl(LineState& state, RtsControl control);
RtsControl GetRtsControl(const LineState& state);

// ReadFile / WriteFile, honouring the port's time-outs. On an overlapped port
// the call waits for its own completion. *transferred may be null.
bool Read(Handle port, void* buffer, uint32_t length, uint32_t* transferred);
bool Write(Handle port, const void* buffer, uint32_t length, uint32_t* transferred);

// EscapeCommFunction SETRTS / CLRRTS.
bool SetRts(Handle port, bool on);

// SetCommMask / WaitCommEvent. WaitEvent blocks until one of the masked events
// happens (true, *events set) or the wait is ended by SetEventMask(port, 0) or
// Close from another thread (false).
bool SetEventMask(Handle port, uint32_t mask);
bool WaitEvent(Handle port, uint32_t* events);

}  // namespace platform::serial
