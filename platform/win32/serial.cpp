/*
 * Wraps a Win32 COM port behind an opaque Handle. Open creates the file and, in overlapped mode,
 * three manual-reset events, and every later call first checks Usable. LineState is a byte block
 * read as a DCB: GetState or BuildState fills it, the Set* helpers edit its fields, and SetState
 * writes it back. Read and Write go through Transfer, which on an overlapped port issues the call
 * and then blocks in Complete on that direction's event. The Port is reference counted: Close
 * drops the reference Open made, and WaitEvent holds one more for the length of its wait.
 */
#include "platform/serial.h"

#include <windows.h>

#include <cstring>

namespace platform::serial {

// AsDcb reinterprets LineState.bytes as a DCB, so the build stops here unless that storage is
// large enough and aligned for one.
static_assert(sizeof(DCB) <= sizeof(LineState), "a DCB must fit in LineState");
static_assert(alignof(DCB) <= alignof(LineState), "LineState must be aligned for a DCB");

// The handle and, for an overlapped port, one event per kind of operation, so
// that one thread can wait for port events while another reads and writes.
// A pending WaitEvent holds a reference, so that Close from another thread
// cannot free the events under it.
struct Port {
    // Close writes INVALID_HANDLE_VALUE here, and a WaitEvent on another thread rereads it after
    // its wait to tell a closed port from a failed wait.
    HANDLE volatile file = INVALID_HANDLE_VALUE;
    bool overlapped = false;
    HANDLE readEvent = nullptr;
    HANDLE writeEvent = nullptr;
    HANDLE waitEvent = nullptr;
    // Starts at 1 for the owner's reference; Release frees the Port when the count reaches 0.
    volatile LONG references = 1;
};

namespace {

// Keeps the calling thread's last error across clean-up calls.
class ErrorKeeper {
public:
    // Captured at construction and restored at destruction, so CloseHandle calls made during
    // clean-up cannot replace the error the caller is about to read.
    ErrorKeeper() : error_(GetLastError()) {}
    ~ErrorKeeper() { SetLastError(error_); }
    ErrorKeeper(const ErrorKeeper&) = delete;
    ErrorKeeper& operator=(const ErrorKeeper&) = delete;

private:
    DWORD error_;
};

// Drops one reference; only the last one closes the events and deletes the Port. The file is not
// closed here, so Close or Open's failure path must close it first.
void Release(Port* port) {
    if (InterlockedDecrement(&port->references) != 0) {
        return;
    }
    ErrorKeeper keep;
    for (HANDLE event : {port->readEvent, port->writeEvent, port->waitEvent}) {
        if (event != nullptr) {
            CloseHandle(event);
        }
    }
    delete port;
}

// Null and closed ports fail with ERROR_INVALID_HANDLE, so callers report them through LastError
// just like a failed API call.
bool Usable(Handle port) {
    if (port == nullptr || port->file == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

DCB& AsDcb(LineState& state) { return *reinterpret_cast<DCB*>(state.bytes); }
const DCB& AsDcb(const LineState& state) { return *reinterpret_cast<const DCB*>(state.bytes); }

// Issues an overlapped operation and waits for its completion.
template <typename Issue>
bool Complete(HANDLE file, HANDLE event, DWORD* transferred, Issue issue) {
    OVERLAPPED operation{};
    operation.hEvent = event;
    // The events are manual-reset, so a signal left by the previous operation would make
    // GetOverlappedResult return at once; it is cleared before issuing.
    ResetEvent(event);
    // False with ERROR_IO_PENDING means the operation started asynchronously and is waited for;
    // any other error returns at once without waiting.
    if (!issue(&operation) && GetLastError() != ERROR_IO_PENDING) {
        return false;
    }
    // TRUE blocks until the operation ends and yields its byte count through transferred.
    return GetOverlappedResult(file, &operation, transferred, TRUE) != FALSE;
}

}  // namespace

uint32_t LastError() { return GetLastError(); }

// Example: 3 gives "COM3" and 12 gives the device-namespace form of "COM12", which Windows needs
// for port numbers of 10 and above.
std::string DevicePath(int portNumber) {
    const std::string name = "COM" + std::to_string(portNumber);
    return portNumber >= 10 ? "\\\\.\\" + name : name;
}

Handle Open(int portNumber, OpenMode mode) {
    const bool overlapped = mode == OpenMode::Overlapped;
    // Share mode 0 opens the port exclusively, so a second Open of the same port fails.
    HANDLE file = CreateFileA(DevicePath(portNumber).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING,
                              overlapped ? FILE_FLAG_OVERLAPPED : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    auto* port = new Port;
    port->file = file;
    port->overlapped = overlapped;
    if (overlapped) {
        port->readEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        port->writeEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        port->waitEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // If any event is missing, the file is closed and marked invalid, and Release (count 1)
        // frees the events that were made and the Port. ErrorKeeper keeps the CreateEvent error
        // for the caller.
        if (port->readEvent == nullptr || port->writeEvent == nullptr ||
            port->waitEvent == nullptr) {
            ErrorKeeper keep;
            CloseHandle(file);
            port->file = INVALID_HANDLE_VALUE;
            Release(port);
            return nullptr;
        }
    }
    return port;
}

bool Close(Handle port) {
    if (!Usable(port)) {
        return false;
    }
    // The file is marked invalid before the close so that a wait on another thread sees the port
    // as closed. After Release the Handle must not be used again, since the Port may already be
    // freed.
    HANDLE file = port->file;
    port->file = INVALID_HANDLE_VALUE;
    const bool closed = CloseHandle(file) != FALSE;
    Release(port);
    return closed;
}

bool GetState(Handle port, LineState& state) {
    if (!Usable(port)) {
        return false;
    }
    // The whole block is zeroed, then DCBlength is set, as GetCommState expects.
    std::memset(state.bytes, 0, sizeof state.bytes);
    DCB& dcb = AsDcb(state);
    dcb.DCBlength = sizeof(DCB);
    return GetCommState(port->file, &dcb) != FALSE;
}

bool SetState(Handle port, const LineState& state) {
    if (!Usable(port)) {
        return false;
    }
    // A local copy lets DCBlength be set without writing to the caller's const state.
    DCB dcb = AsDcb(state);
    dcb.DCBlength = sizeof(DCB);
    return SetCommState(port->file, &dcb) != FALSE;
}

bool GetTimeouts(Handle port, Timeouts& timeouts) {
    if (!Usable(port)) {
        return false;
    }
    COMMTIMEOUTS t{};
    if (!GetCommTimeouts(port->file, &t)) {
        return false;
    }
    timeouts = {t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
                t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant};
    return true;
}

bool SetTimeouts(Handle port, const Timeouts& timeouts) {
    if (!Usable(port)) {
        return false;
    }
    COMMTIMEOUTS t{timeouts.readInterval, timeouts.readTotalMultiplier, timeouts.readTotalConstant,
                   timeouts.writeTotalMultiplier, timeouts.writeTotalConstant};
    return SetCommTimeouts(port->file, &t) != FALSE;
}

bool SetQueueSizes(Handle port, uint32_t inBytes, uint32_t outBytes) {
    return Usable(port) && SetupComm(port->file, inBytes, outBytes) != FALSE;
}

bool Purge(Handle port, uint32_t flags) {
    return Usable(port) && PurgeComm(port->file, flags) != FALSE;
}

bool ClearErrors(Handle port, uint32_t* errors, QueueStatus* status) {
    if (!Usable(port)) {
        return false;
    }
    DWORD lineErrors = 0;
    COMSTAT comStat{};
    if (!ClearCommError(port->file, &lineErrors, &comStat)) {
        return false;
    }
    if (errors != nullptr) {
        *errors = lineErrors;
    }
    if (status != nullptr) {
        *status = {comStat.cbInQue, comStat.cbOutQue};
    }
    return true;
}

// Needs no port. It works on a copy, so a definition that fails to parse leaves state unchanged.
bool BuildState(const char* definition, LineState& state) {
    DCB dcb = AsDcb(state);
    dcb.DCBlength = sizeof(DCB);
    if (!BuildCommDCBA(definition, &dcb)) {
        return false;
    }
    AsDcb(state) = dcb;
    return true;
}

// Parity letters other than E, O, M or S in either case give no parity. A stopBits of 2 gives two
// stop bits and any other value gives one. The data bits are copied unchecked.
void SetLineSettings(LineState& state, const LineSettings& settings) {
    DCB& dcb = AsDcb(state);
    dcb.BaudRate = settings.baudRate;
    switch (settings.parity) {
        case 'E':
        case 'e':
            dcb.Parity = EVENPARITY;
            break;
        case 'O':
        case 'o':
            dcb.Parity = ODDPARITY;
            break;
        case 'M':
        case 'm':
            dcb.Parity = MARKPARITY;
            break;
        case 'S':
        case 's':
            dcb.Parity = SPACEPARITY;
            break;
        default:
            dcb.Parity = NOPARITY;
            break;
    }
    dcb.ByteSize = settings.dataBits;
    dcb.StopBits = settings.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
}

LineSettings GetLineSettings(const LineState& state) {
    const DCB& dcb = AsDcb(state);
    // Indexed by the DCB parity codes NOPARITY through SPACEPARITY (0 to 4); any other code reads
    // back as 'N', and one and a half stop bits read back as 1.
    static const char kParity[] = {'N', 'O', 'E', 'M', 'S'};
    return {static_cast<uint32_t>(dcb.BaudRate), dcb.Parity < 5 ? kParity[dcb.Parity] : 'N',
            dcb.ByteSize, static_cast<uint8_t>(dcb.StopBits == TWOSTOPBITS ? 2 : 1)};
}

void SetBinaryMode(LineState& state, bool binary) { AsDcb(state).fBinary = binary ? 1 : 0; }

void SetParityCheck(LineState& state, bool check) { AsDcb(state).fParity = check ? 1 : 0; }

void SetRtsControl(LineState& state, RtsControl control) {
    // The mask keeps the value within the two-bit fRtsControl field.
    AsDcb(state).fRtsControl = static_cast<DWORD>(control) & 3u;
}

RtsControl GetRtsControl(const LineState& state) {
    return static_cast<RtsControl>(AsDcb(state).fRtsControl);
}

namespace {

// One ReadFile or WriteFile: on an overlapped port it waits for its own
// completion on the port's event for that direction.
template <class Operation>
bool Transfer(Handle port, HANDLE Port::*event, uint32_t* transferred, Operation operation) {
    // transferred is zeroed before the port check, so an early failure still reports 0 bytes. The
    // member pointer picks the read or write event.
    if (transferred != nullptr) {
        *transferred = 0;
    }
    if (!Usable(port)) {
        return false;
    }
    DWORD count = 0;
    const bool ok = port->overlapped
                        ? Complete(port->file, port->*event, &count,
                                   [&](OVERLAPPED* pending) { return operation(nullptr, pending); })
                        : operation(&count, nullptr);
    // The count is reported even when the operation failed, so a partial transfer is still
    // visible.
    if (transferred != nullptr) {
        *transferred = count;
    }
    return ok;
}

}  // namespace

bool Read(Handle port, void* buffer, uint32_t length, uint32_t* transferred) {
    return Transfer(port, &Port::readEvent, transferred, [&](DWORD* count, OVERLAPPED* pending) {
        return ReadFile(port->file, buffer, length, count, pending) != FALSE;
    });
}

bool Write(Handle port, const void* buffer, uint32_t length, uint32_t* transferred) {
    return Transfer(port, &Port::writeEvent, transferred, [&](DWORD* count, OVERLAPPED* pending) {
        return WriteFile(port->file, buffer, length, count, pending) != FALSE;
    });
}

bool SetRts(Handle port, bool on) {
    return Usable(port) && EscapeCommFunction(port->file, on ? SETRTS : CLRRTS) != FALSE;
}

bool SetEventMask(Handle port, uint32_t mask) {
    return Usable(port) && SetCommMask(port->file, mask) != FALSE;
}

// events is zeroed first, so a failed wait never reports stale bits.
bool WaitEvent(Handle port, uint32_t* events) {
    if (events != nullptr) {
        *events = 0;
    }
    if (!Usable(port)) {
        return false;
    }
    // The extra reference keeps the events alive if Close runs while the wait is pending. The file
    // is copied to a local so the wait keeps using this handle after Close invalidates port->file.
    InterlockedIncrement(&port->references);
    HANDLE file = port->file;
    DWORD happened = 0;
    bool ok;
    if (port->overlapped) {
        DWORD unused = 0;
        ok = Complete(file, port->waitEvent, &unused, [&](OVERLAPPED* operation) {
            return WaitCommEvent(file, &happened, operation) != FALSE;
        });
    } else {
        ok = WaitCommEvent(file, &happened, nullptr) != FALSE;
    }
    // Windows ends a wait cut short by SetCommMask(port, 0) with success and no
    // event; Wine with error 995. Both mean "ended".
    if (ok && happened == 0) {
        SetLastError(ERROR_OPERATION_ABORTED);
        ok = false;
    } else if (!ok &&
               (port->file == INVALID_HANDLE_VALUE || GetLastError() == ERROR_INVALID_HANDLE)) {
        // A port closed during the wait, or an invalid-handle error, is also reported as aborted,
        // so callers see a single code for "the wait ended".
        SetLastError(ERROR_OPERATION_ABORTED);
    }
    if (ok && events != nullptr) {
        *events = happened;
    }
    // This is the last use of port, because this Release frees it when Close has already dropped
    // the owner's reference.
    Release(port);
    return ok;
}

}  // namespace platform::serial
