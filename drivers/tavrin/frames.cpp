/*
 * Builds the master's Modbus RTU frames in a FrameArea, sends them, then collects the reply into
 * the instance's reply buffer, one look per exchange step. StartRequest lays the six-byte head
 * shared by reads and writes, BuildRawFrame turns a hex text into bytes, and each builder ends
 * with Crc16, which appends the CRC and gives the frame length. SendRequest arms the receiver
 * fields of the instance (expected slave and length, timeout, send tick). ReceiveReply reads
 * against them until the awaited length, a timeout or an overflow is reached, and disarms by
 * setting expectedLength to 0. Read data and error codes go to host words through the framework.
 */
#include "frames.h"

#include <cstring>

#include "framework/host_variables.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "port_layer.h"

namespace tavrin {
namespace {

// Both the transmit and the receive queue are emptied on a failure, so bytes left from a failed
// reply are not read as the start of the next one.
constexpr uint32_t kPurgeQueues = platform::serial::kPurgeTxClear | platform::serial::kPurgeRxClear;

// Bits rounded up to whole 16-bit registers: 16 bits give 1, 17 give 2.
int32_t RegistersForBits(int32_t bits) { return bits / 16 + (bits % 16 != 0 ? 1 : 0); }

// A hexadecimal digit in either case (hand-edited files may hold lower case);
// any other character keeps the value the digit arithmetic gives it.
uint8_t HexValue(char c) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    // Letters from 'A' lose 55 and everything else loses 48, so 'A' gives 10 and '7' gives 7.
    const int value = static_cast<unsigned char>(c) >= 'A' ? c - 55 : c - 48;
    return static_cast<uint8_t>(value);
}

// Clears the frame area; for a request of q registers within limit, writes
// its first six bytes (slave, function, first address high and low, quantity
// high and low). False, leaving an empty frame, beyond the limit.
bool StartRequest(const RequestEntry& entry, int32_t q, int32_t limit, FrameArea& frame) {
    std::memset(frame.bytes, 0, sizeof frame.bytes);
    frame.length = 0;
    frame.replyLength = 0;
    // Checked after the clearing, so a refused request leaves a zero-length frame. The limits
    // passed here are below 256, so the quantity's high byte at b[4] stays 0.
    if (q < 0 || q > limit) return false;
    uint8_t* b = frame.bytes;
    b[0] = entry.numescl;
    b[1] = entry.numfonc;
    b[2] = static_cast<uint8_t>(entry.varescl >> 8);
    b[3] = static_cast<uint8_t>(entry.varescl);
    b[4] = 0;
    b[5] = static_cast<uint8_t>(q);
    return true;
}

// Ends a failed exchange: the port queues are purged, expectedLength 0 disarms the receiver so the
// next step sends again, and the code goes to the error words.
void Fail(TavrinInstance& instance, int32_t code, const framework::HostContext* context) {
    PurgePort(instance.port, kPurgeQueues);
    instance.expectedLength = 0;
    WriteErrorWords(instance, code, context);
}

}  // namespace

// Reflected polynomial 0xA001 with start value 0xFFFF, each byte shifted in low bit first.
uint16_t CrcOf(const uint8_t* buffer, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= buffer[i];
        for (int bit = 0; bit < 8; ++bit) {
            const bool out = (crc & 1u) != 0;
            crc = static_cast<uint16_t>(crc >> 1);
            if (out) crc ^= 0xA001;
        }
    }
    return crc;
}

int32_t Crc16(uint8_t* buffer, int32_t length) {
    // A zero or negative length is returned as it is and nothing is written.
    if (length <= 0) return length;
    const uint16_t crc = CrcOf(buffer, static_cast<size_t>(length));
    // Low byte first; a six-byte read request thus becomes 8 bytes.
    buffer[length] = static_cast<uint8_t>(crc & 0xFF);
    buffer[length + 1] = static_cast<uint8_t>(crc >> 8);
    return length + 2;
}

// Both from the whole stored count: a count the frame cannot carry is refused
// by the builders, never cut to its low bits. A negative count gives -1.
int32_t ReadQuantity(const RequestEntry& entry) {
    if (entry.nbvar < 0) return -1;
    // Only InputBits counts bits: 20 bits ask for 2 registers. Any other type counts registers
    // directly.
    return entry.typevarexe != framework::InputBits ? entry.nbvar : RegistersForBits(entry.nbvar);
}

int32_t WriteQuantity(const RequestEntry& entry) {
    if (entry.nbvar < 0) return -1;
    return entry.typevarexe == framework::OutputBits ? RegistersForBits(entry.nbvar) : entry.nbvar;
}

bool BuildReadFrame(const RequestEntry& entry, FrameArea& frame) {
    const int32_t q = ReadQuantity(entry);
    if (!StartRequest(entry, q, kMaxReadRegisters, frame)) return false;
    // The reply holds slave, function, byte count, 2q data bytes and the CRC: q = 47 gives 99
    // bytes, inside the 100-byte reply buffer.
    frame.length = Crc16(frame.bytes, 6);
    frame.replyLength = 5 + 2 * q;
    return true;
}

bool BuildWriteFrame(const RequestEntry& entry, int32_t writeMode,
                     const framework::HostContext* context, FrameArea& frame) {
    const int32_t q = WriteQuantity(entry);
    if (!StartRequest(entry, q, kMaxWriteRegisters, frame)) return false;
    uint8_t* b = frame.bytes;
    // Byte count of the data, which starts at b[7], two bytes per register.
    b[6] = static_cast<uint8_t>(2 * q);
    // With writeMode 1 or without a context the data bytes stay as the clearing left them, all 0.
    if (writeMode == 0 && context != nullptr) {
        if (entry.typevarexe == framework::OutputBits) {
            // Each register carries 16 outputs, its low byte first.
            framework::OutputBitReader outputs(context, entry.varexe);
            for (int32_t i = 0; i < q; ++i) {
                // The first eight outputs taken fill the register's low byte at b[8 + 2i], the
                // next eight its high byte.
                b[8 + 2 * i] = outputs.Take();
                b[7 + 2 * i] = outputs.Take();
            }
        } else {
            for (int32_t i = 0; i < q; ++i) {
                const uint16_t value =
                    framework::ReadWord(context, static_cast<int64_t>(entry.varexe) + i);
                // Host words go high byte first.
                b[7 + 2 * i] = static_cast<uint8_t>(value >> 8);
                b[8 + 2 * i] = static_cast<uint8_t>(value);
            }
        }
    }
    // 7 + 2q bytes plus the CRC: q = 95 gives 199, inside the 200-byte area. The normal reply
    // echoes slave, function, address and quantity with its CRC: 8 bytes.
    frame.length = Crc16(b, 7 + 2 * q);
    frame.replyLength = 8;
    return true;
}

void BuildRawFrame(const FrameEntry& entry, FrameArea& frame) {
    std::memset(frame.bytes, 0, sizeof frame.bytes);
    uint8_t* b = frame.bytes;
    b[0] = entry.escl;
    b[1] = entry.fonc;
    // At most 199 characters count, even when the text lacks its terminator.
    const size_t text = strnlen(entry.trame, kFrameTextSize - 1);
    int32_t length = 2;
    // Each pair of characters gives one byte; an odd last character is dropped, so "0A1" gives the
    // single byte 0x0A.
    for (size_t i = 0; i + 1 < text; i += 2) {
        b[length++] =
            static_cast<uint8_t>(HexValue(entry.trame[i]) * 16 + HexValue(entry.trame[i + 1]));
    }
    frame.length = Crc16(b, length);
    // Every raw frame awaits an 8-byte reply, whatever its function.
    frame.replyLength = 8;
}

void SendRequest(TavrinInstance& instance, const uint8_t* frame, int32_t length,
                 int32_t replyLength, int32_t slave, int32_t timeout, uint32_t& lastSent) {
    // receivedLength restarts at 0, the timeout counts from sendTick, and the entry's lastSent
    // takes the same tick so that its period counts from this sending.
    WriteBytes(instance.port, frame, length);
    instance.expectedSlave = slave;
    instance.expectedLength = replyLength;
    instance.currentTimeout = timeout;
    instance.receivedLength = 0;
    instance.sendTick = platform::TickCount();
    lastSent = instance.sendTick;
    instance.errorFrame = 0;
}

int32_t ReceiveReply(TavrinInstance& instance, const framework::HostContext* context) {
    const uint32_t waiting = BytesWaiting(instance.port);
    // The timeout runs from the sending, not from the last byte; the unsigned difference stays
    // right when the tick count wraps.
    if (waiting == 0) {
        const uint32_t elapsed = platform::TickCount() - instance.sendTick;
        if (elapsed > static_cast<uint32_t>(instance.currentTimeout)) {
            Fail(instance, kErrorTimeout, context);
            return kReplyFailed;
        }
        return kReplyWaiting;
    }
    // The reply may never outgrow what is awaited, nor the reply buffer.
    const int64_t received = instance.receivedLength;
    // The limit is the smaller of the awaited length and the buffer size, so a read that would
    // pass either fails before ReadBytes writes.
    const int64_t limit = instance.expectedLength < static_cast<int32_t>(kReplyBufferSize)
                              ? instance.expectedLength
                              : static_cast<int64_t>(kReplyBufferSize);
    if (received < 0 || received + waiting > limit) {
        Fail(instance, kErrorOverflow, context);
        return kReplyFailed;
    }
    const int32_t n = static_cast<int32_t>(waiting);
    ReadBytes(instance.port, instance.replyBuffer + received, n);
    instance.receivedLength += n;

    // A reply from another slave or with the exception bit set is taken as a five-byte exception
    // frame: expectedLength becomes 5 and the error words are written. These checks run on every
    // look that reads bytes.
    if (instance.replyBuffer[0] != instance.expectedSlave) {
        instance.errorFrame = 1;
        instance.expectedLength = 5;
        WriteErrorWords(instance, kErrorWrongSlave, context);
    } else if (n >= 2 && (instance.replyBuffer[1] & 0x80) != 0) {
        instance.errorFrame = 1;
        instance.expectedLength = 5;
        WriteErrorWords(instance, kErrorException, context);
    }
    // Short of the awaited length the step ends; the next step looks again.
    if (instance.receivedLength != instance.expectedLength) return kReplyWaiting;

    // Disarmed whatever the verdict. An error frame counts as complete without a CRC check; its
    // code is already written and StoreReadReply stores nothing for it.
    instance.expectedLength = 0;
    if (instance.errorFrame == 1) return kReplyComplete;
    const int32_t length = instance.receivedLength;
    if (length < 2) return kReplyFailed;
    // CRC over all but the last two bytes, compared low byte first.
    const uint16_t crc = CrcOf(instance.replyBuffer, static_cast<size_t>(length - 2));
    const bool right = instance.replyBuffer[length - 2] == (crc & 0xFF) &&
                       instance.replyBuffer[length - 1] == (crc >> 8);
    return right ? kReplyComplete : kReplyFailed;
}

void StoreReadReply(const TavrinInstance& instance, const RequestEntry& entry,
                    const framework::HostContext* context) {
    if (instance.errorFrame == 1 || context == nullptr) return;
    // The byte count may claim more registers than arrived: only those that
    // arrived, in front of the CRC, are stored.
    int32_t registers = instance.replyBuffer[2] / 2;
    // A 25-byte reply holds (25 - 5) / 2 = 10 registers, so a byte count of 24 still stores only
    // 10.
    const int32_t arrived = (instance.receivedLength - 5) / 2;
    if (registers > arrived) registers = arrived;
    const uint8_t* data = instance.replyBuffer + 3;
    if (entry.typevarexe != framework::InputBits) {
        for (int32_t i = 0; i < registers; ++i) {
            const uint16_t value = static_cast<uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
            // Big-endian pairs go to consecutive host words from varexe.
            framework::WriteWord(context, static_cast<int64_t>(entry.varexe) + i, value);
        }
        return;
    }
    // Each register carries 16 inputs, its low byte first.
    framework::InputBitWriter inputs(context, entry.varexe);
    for (int32_t i = 0; i < registers; ++i) {
        // Low byte first, the same order in which BuildWriteFrame packs outputs.
        inputs.Put(data[2 * i + 1]);
        inputs.Put(data[2 * i]);
    }
}

void WriteErrorWords(const TavrinInstance& instance, int32_t code,
                     const framework::HostContext* context) {
    if (context == nullptr) return;
    // Word N + 1 takes requestIndex for every failure, those of watch-dog and initialisation
    // frames included.
    const int64_t n = instance.errorWord;
    framework::WriteWord(context, n, static_cast<uint16_t>(code));
    framework::WriteWord(context, n + 1, static_cast<uint16_t>(instance.requestIndex));
}

}  // namespace tavrin
