// The serial link to the GRL40 box: the one open port of the
// process, its watcher thread, and the byte-level operations on it.
#pragma once

#include <cstdint>

namespace grl40 {

// Fixed line settings: 9600 baud, 8 data bits, no parity, 1 stop bit.
inline constexpr uint32_t kBaudRate = 9600;
inline constexpr uint32_t kQueueBytes = 4096;
// A reply byte that does not come within this time is given up.
inline constexpr uint32_t kReplyTimeoutMs = 500;
// Stop's wait for an empty transmit queue is bounded:
// 50 ms is 24 times the line time of the two request bytes (2 x 10 bits at
// 9600 baud = 2.08 ms), so a port whose kept handshake settings hold the
// transmission back cannot keep Stop waiting for ever.
inline constexpr uint32_t kTransmitDrainBoundMs = 50;
// How long BoxClosePort keeps ending the watcher's wait before it closes the
// port under it (which ends any wait); never reached on a working port.
inline constexpr uint32_t kWatcherStopBoundMs = 1000;
// The bound of one byte's hand-over to the port (the port's write time-out):
// a byte normally goes at once; a port whose kept handshake settings hold
// transmission back gives the write up after this, so that Start, the cycle
// and Stop never wait for ever. The same 24 line times of two bytes.
inline constexpr uint32_t kByteWriteBoundMs = 50;

// Opens COM<portNumber> with the fixed settings and starts the watcher.
// 0 when open, -1 otherwise (the port then stays closed).
int32_t BoxOpenPort(int portNumber);
// Stops the watcher and closes the port; nothing when nothing is open.
void BoxClosePort();
bool BoxPortIsOpen();

// The next received byte (0 to 255), or -1 after kReplyTimeoutMs without one
// (at once when no port is open). Polls the receive queue without sleeping.
int32_t ReadReplyByte();

// Hands one byte to the port, waiting at most kByteWriteBoundMs; the outcome
// is ignored.
void SendByte(uint8_t byte);
// Discards everything waiting in the receive and transmit queues.
void DiscardQueues();
// Waits until the transmit queue is empty, at most boundMs.
void WaitUntilTransmitted(uint32_t boundMs);

}  // namespace grl40
