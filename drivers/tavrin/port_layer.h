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

// The silence that separates two frames on a line: 3.5 character times at the
// port's speed and framing, 1750 us above 19200 baud.
inline constexpr uint32_t kFastLineBaud = 19200;
inline constexpr uint32_t kFastLineSilenceUs = 1750;

// True when a frame may start on the port now: the silence has passed since
// the last byte sent (the moment the line has carried the last frame written)
// and since the last byte received (the moment the receiver saw bytes waiting),
// whichever instance sent or received them. True for a port that is not open
// (nothing can go out there) or that has carried nothing since it was opened.
// Never waits. Bytes that arrive while no reply is awaited are not looked for:
// a line that never fell silent would otherwise hold every frame back unseen.
bool LineSilent(int32_t port);
// The silence of the port's line in microseconds; 0 when not open.
uint32_t LineSilenceUs(int32_t port);

}  // namespace tavrin
