// The library's table of serial ports COM1 to COM9, shared by all instances.
// Every operation names its port by number; results carry system error codes
// with bit 31 set where stated.
#pragma once

#include <cstdint>

#include "platform/serial.h"

namespace tavrin {

inline constexpr uint32_t kQueueSize = 2000;
inline constexpr uint32_t kWritePiece = 2000;
inline constexpr uint32_t kPortTimeoutMs = 1000;

// A system error code as an operation result: bit 31 set.
inline int32_t SystemErrorResult(uint32_t code) { return static_cast<int32_t>(code | 0x80000000u); }

int32_t OpenPort(int32_t port, int32_t baud, char parity, int32_t dataBits, int32_t stopBits,
                 int32_t rtsToggle);
int32_t TestPort(int32_t port);
int32_t ClosePort(int32_t port);
platform::serial::Handle GetPortHandle(int32_t port);
uint32_t BytesWaiting(int32_t port);
int32_t ReadByte(int32_t port);
int32_t ReadBytes(int32_t port, uint8_t* buffer, int32_t count);
int32_t WriteBytes(int32_t port, const uint8_t* buffer, int32_t length);
int32_t FindFreePort();
// PurgeComm on the port's handle; false when the port is not open.
bool PurgePort(int32_t port, uint32_t flags);

}  // namespace tavrin
