// Modbus RTU and GRL40 frames read back as a person would read them, their
// lengths from their first bytes, and the line's character and silence times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grl40_frame.h"
#include "line_timing.h"
#include "modbus_crc.h"
#include "modbus_frame.h"

namespace {

using linecodec::FrameRole;

// Takes the bytes by value and returns them with the two CRC bytes appended, so cases can be
// written without their CRC.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes) {
    linecodec::AppendModbusCrc(bytes);
    return bytes;
}

// Flipping one bit of a payload byte must break the match, and a 2-byte span must not match
// either.
TEST(ModbusCrc, KnownFrameAndMismatch) {
    const std::vector<uint8_t> frame = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A});
    EXPECT_EQ(frame, (std::vector<uint8_t>{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
    EXPECT_TRUE(linecodec::ModbusCrcMatches(frame.data(), frame.size()));
    std::vector<uint8_t> spoiled = frame;
    spoiled[3] ^= 0x01;
    EXPECT_FALSE(linecodec::ModbusCrcMatches(spoiled.data(), spoiled.size()));
    EXPECT_FALSE(linecodec::ModbusCrcMatches(frame.data(), 2));
}

struct DescribeCase {
    const char* name;
    std::vector<uint8_t> bytes;  // without CRC
    FrameRole role;
    std::string text;
};

// Every case gets a correct CRC, so only the description is tested. Addresses print in decimal
// (0x1234 as 4660, 0x5A as 90) and register values as four hex digits. An exception's function is
// the request's with 0x80 set, so 0x83 is read holding registers and 0x90 is 16. The cut-short
// case is 8 bytes plus 2 CRC bytes, 10, which function 16's form does not allow.
TEST(ModbusFrame, DescribesEachKind) {
    const DescribeCase cases[] = {
        {"read holding",
         {1, 3, 0x00, 0x00, 0x00, 0x08},
         FrameRole::Request,
         "slave 1 read holding registers 0-7 (8)"},
        {"read input at 0x1234",
         {7, 4, 0x12, 0x34, 0x00, 0x01},
         FrameRole::Request,
         "slave 7 read input registers 4660 (1)"},
        {"read reply",
         {1, 3, 4, 0x20, 0x00, 0x20, 0x01},
         FrameRole::Reply,
         "slave 1 reply 2 registers: 2000 2001"},
        {"write single register",
         {1, 6, 0x00, 0x5A, 0x00, 0x01},
         FrameRole::Request,
         "slave 1 write single register 90 := 0001"},
        {"write coil on",
         {2, 5, 0x00, 0x01, 0xFF, 0x00},
         FrameRole::Request,
         "slave 2 write single coil 1 := on"},
        {"write registers",
         {1, 16, 0x00, 0x5B, 0x00, 0x02, 0x04, 0x00, 0x07, 0x00, 0x08},
         FrameRole::Request,
         "slave 1 write multiple registers 91-92 (2) := 0007 0008"},
        {"write registers reply",
         {1, 16, 0x00, 0x5B, 0x00, 0x02},
         FrameRole::Reply,
         "slave 1 reply 91-92 (2) written"},
        {"exception",
         {3, 0x83, 0x02},
         FrameRole::Reply,
         "slave 3 exception 02 illegal data address (read holding registers)"},
        {"unknown exception code",
         {3, 0x90, 0x42},
         FrameRole::Reply,
         "slave 3 exception 42 unknown exception (write multiple registers)"},
        {"unknown function",
         {9, 0x41, 0xAB, 0xCD},
         FrameRole::Request,
         "slave 9 function 65, data AB CD"},
        {"request cut short",
         {1, 16, 0x00, 0x5B, 0x00, 0x02, 0x04, 0x00},
         FrameRole::Request,
         "slave 1 write multiple registers (function 16), 10 bytes: not the length of its form"},
    };
    for (const DescribeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> frame = WithCrc(c.bytes);
        const linecodec::ModbusFrame f =
            linecodec::DecodeModbus(frame.data(), frame.size(), c.role);
        EXPECT_TRUE(f.crcOk);
        EXPECT_EQ(linecodec::DescribeModbus(f), c.text);
    }
}

// Only the last CRC byte is spoiled, so the frame is still well formed and its one register is
// decoded.
TEST(ModbusFrame, FieldsOfAReadReplyWithABadCrc) {
    std::vector<uint8_t> frame = WithCrc({1, 3, 2, 0x12, 0x34});
    frame.back() ^= 0xFF;
    const linecodec::ModbusFrame f =
        linecodec::DecodeModbus(frame.data(), frame.size(), FrameRole::Reply);
    EXPECT_FALSE(f.crcOk);
    EXPECT_TRUE(f.wellFormed);
    EXPECT_EQ(f.registers, (std::vector<uint16_t>{0x1234}));
}

// A result of 0 means more bytes are needed, and -1 means an unknown function. Function 16 needs
// its byte count at offset 6: 7 header bytes + 4 data bytes + 2 CRC bytes = 13. A read request is
// a fixed 8 once its function byte is known. A read reply with 94 data bytes is 3 + 94 + 2 = 99,
// and an exception is always 5.
TEST(ModbusFrame, LengthsFromTheFirstBytes) {
    const uint8_t write16[] = {1, 16, 0, 0, 0, 2, 4};
    EXPECT_EQ(linecodec::ModbusRequestLength(write16, 1), 0);
    EXPECT_EQ(linecodec::ModbusRequestLength(write16, 6), 0);
    EXPECT_EQ(linecodec::ModbusRequestLength(write16, 7), 13);
    const uint8_t read[] = {1, 3, 0, 0, 0, 1};
    EXPECT_EQ(linecodec::ModbusRequestLength(read, 2), 8);
    const uint8_t readReply[] = {1, 3, 94};
    EXPECT_EQ(linecodec::ModbusReplyLength(readReply, 2), 0);
    EXPECT_EQ(linecodec::ModbusReplyLength(readReply, 3), 99);
    const uint8_t exception[] = {1, 0x83};
    EXPECT_EQ(linecodec::ModbusReplyLength(exception, 2), 5);
    const uint8_t unknown[] = {1, 0x41};
    EXPECT_EQ(linecodec::ModbusRequestLength(unknown, 2), -1);
    EXPECT_EQ(linecodec::ModbusReplyLength(unknown, 2), -1);
}

// The two bytes are read low byte first, so 0x05, 0x40 is 0x4005, with bits 0, 2 and 14 on. Bit 15
// is reported apart from the on-list, with a note when it appears in outputs. A single byte is
// described as one of two.
TEST(Grl40Frame, RequestsAndReplies) {
    const uint8_t outputs[] = {0x05, 0x40};
    EXPECT_EQ(linecodec::DescribeGrl40(linecodec::DecodeGrl40(outputs, 2), true),
              "outputs 0x4005 (0 2 14)");
    const uint8_t inputs[] = {0x00, 0x80};
    EXPECT_EQ(linecodec::DescribeGrl40(linecodec::DecodeGrl40(inputs, 2), false),
              "inputs 0x0000 (none on), bit 15 set");
    EXPECT_EQ(linecodec::DescribeGrl40(linecodec::DecodeGrl40(inputs, 2), true),
              "outputs 0x0000 (none on), bit 15 set (the PC never sends it)");
    EXPECT_EQ(linecodec::DescribeGrl40(linecodec::DecodeGrl40(outputs, 1), false),
              "inputs, one byte 0x05 of two");
}

// A character takes (start + data + parity + stop bits) / baud, truncated to whole microseconds:
// 10 bits at 9600 is 1041.7, so 1041. The silence is 3.5 characters, 3645 at 9600 and 1822 at
// 19200. Above 19200 it is the fixed 1750 µs that Modbus RTU prescribes, whatever the framing.
TEST(LineTiming, CharactersAndSilences) {
    EXPECT_EQ(linecodec::CharacterUs({9600, 'N', 8, 1}), 1041u);
    EXPECT_EQ(linecodec::CharacterUs({9600, 'E', 8, 1}), 1145u);  // 11 bits
    EXPECT_EQ(linecodec::FrameSilenceUs({9600, 'N', 8, 1}), 3645u);
    EXPECT_EQ(linecodec::FrameSilenceUs({19200, 'N', 8, 1}), 1822u);
    EXPECT_EQ(linecodec::FrameSilenceUs({38400, 'N', 8, 1}), 1750u);
    EXPECT_EQ(linecodec::FrameSilenceUs({115200, 'E', 8, 2}), 1750u);
}

}  // namespace
