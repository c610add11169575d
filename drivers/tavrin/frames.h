// Modbus RTU on the master side: the CRC, the three kinds of frame the driver
// sends, the sending with the arming of the reply receiver, the receiver that
// looks at the port once per exchange step, the storing of read data into the
// host's variables and the two error words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/host_abi.h"
#include "tavrin_instance.h"

namespace tavrin {

// Frames are built in an area of this size, cleared before each frame.
inline constexpr size_t kFrameAreaSize = 200;

// A read reply of q registers takes 5 + 2q bytes of the 100-byte reply buffer;
// a write request of q registers takes 9 + 2q bytes of the frame area.
inline constexpr int32_t kMaxReadRegisters = 47;
inline constexpr int32_t kMaxWriteRegisters = 95;

// Codes written to host word N.
inline constexpr int32_t kErrorTimeout = -1;     // 0xFFFF: nothing arrived in time
inline constexpr int32_t kErrorWrongSlave = -2;  // 0xFFFE: reply from another slave
inline constexpr int32_t kErrorException = -3;   // 0xFFFD: exception reply
inline constexpr int32_t kErrorOverflow = -4;    // 0xFFFC: more bytes than awaited
inline constexpr int32_t kErrorTooLarge = -5;    // 0xFFFB: request refused, see below
// A read of more than 47 registers or a write of more than 95 would overflow
// the reply buffer or the frame area: such a request (or one with a negative
// count) is never sent; the limits apply to the whole stored count. It is
// reported with kErrorTooLarge and the cycle moves on as after a failed
// exchange (its period is honoured as if it had been sent).

// Results of ReceiveReply.
inline constexpr int32_t kReplyWaiting = 0;
inline constexpr int32_t kReplyComplete = 1;
inline constexpr int32_t kReplyFailed = -1;

struct FrameArea {
    uint8_t bytes[kFrameAreaSize];
    int32_t length;       // bytes of the frame, CRC included
    int32_t replyLength;  // length of the normal reply
};

// CRC-16/MODBUS of length bytes.
uint16_t CrcOf(const uint8_t* buffer, size_t length);
// Appends the CRC of the first length bytes behind them, low byte first, and
// returns length + 2 (length when it is 0: nothing is appended). The buffer
// must hold length + 2 bytes.
int32_t Crc16(uint8_t* buffer, int32_t length);

// Registers asked for by a read request (function 3 or 4) / carried by a write
// request (function 16), from the whole stored count (-1 when negative).
int32_t ReadQuantity(const RequestEntry& entry);
int32_t WriteQuantity(const RequestEntry& entry);

// Each builder clears the area first. The request builders return false,
// leaving an empty frame, for a request beyond the limits above.
bool BuildReadFrame(const RequestEntry& entry, FrameArea& frame);
// writeMode 1: every data byte 0; 0: host words, or output bits through the
// host's getBits8 (nothing outside the host's tables is read: 0 is sent).
bool BuildWriteFrame(const RequestEntry& entry, int32_t writeMode,
                     const framework::HostContext* context, FrameArea& frame);
void BuildRawFrame(const FrameEntry& entry, FrameArea& frame);

// Writes the frame on the instance's port and arms the receiver.
void SendRequest(TavrinInstance& instance, const uint8_t* frame, int32_t length,
                 int32_t replyLength, int32_t slave, int32_t timeout, uint32_t& lastSent);

// Looks once at the port for the reply awaited.
int32_t ReceiveReply(TavrinInstance& instance, const framework::HostContext* context);

// Stores the registers of a complete read reply (nothing for an error frame).
void StoreReadReply(const TavrinInstance& instance, const RequestEntry& entry,
                    const framework::HostContext* context);

// Word N = code, word N+1 = requestIndex; each only when it exists.
void WriteErrorWords(const TavrinInstance& instance, int32_t code,
                     const framework::HostContext* context);

}  // namespace tavrin
