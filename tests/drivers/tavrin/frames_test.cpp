// Frame building, the storing of read replies and the error words: no port.
#include "frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_host.h"

namespace {

using testsupport::TestHost;

using tavrin::FrameArea;
using tavrin::FrameEntry;
using tavrin::RequestEntry;
using tavrin::TavrinInstance;

// Only the first length bytes count as the frame; the rest of the area is checked separately.
std::vector<uint8_t> Bytes(const FrameArea& frame) {
    return {frame.bytes, frame.bytes + frame.length};
}

// CRC-16/MODBUS computed bit by bit from its definition, independently of the
// driver's code, for frames whose CRC the tests do not spell out.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes) {
    uint32_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            // Compares bit `bit` of the byte, taken lowest first, with the low bit of the running
            // CRC.
            const bool mix = ((crc ^ (b >> bit)) & 1u) != 0;
            crc >>= 1;
            if (mix) crc ^= 0xA001;
        }
    }
    // The CRC goes out low byte first, as in the Crc test where C5 precedes CD.
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    return bytes;
}

// Argument order is slave, function, host variable (varexe), remote address (varescl), count,
// type; as the case names show, type 4 is words, 1 output bits, 0 input bits.
RequestEntry Request(uint8_t slave, uint8_t function, int32_t var, int32_t address, int32_t count,
                     int32_t type) {
    RequestEntry entry{};
    entry.numescl = slave;
    entry.numfonc = function;
    entry.varexe = var;
    entry.varescl = address;
    entry.nbvar = count;
    entry.typevarexe = type;
    return entry;
}

// Crc16 writes the two CRC bytes after the n given bytes and answers n + 2; with n = 0 it answers
// 0 and writes nothing.
TEST(Crc, KnownFrameAndEmptyBuffer) {
    uint8_t frame[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    EXPECT_EQ(tavrin::Crc16(frame, 6), 8);
    EXPECT_EQ(frame[6], 0xC5);
    EXPECT_EQ(frame[7], 0xCD);
    uint8_t untouched[2] = {0x77, 0x77};
    EXPECT_EQ(tavrin::Crc16(untouched, 0), 0);
    EXPECT_EQ(untouched[0], 0x77);
    EXPECT_EQ(untouched[1], 0x77);
}

struct ReadCase {
    const char* name;
    RequestEntry entry;
    std::vector<uint8_t> head;  // frame without its CRC; empty: refused
    int32_t replyLength;
};

// The reply length is 5 + 2 * registers: 16 registers give 37, 47 give 99. Bit counts are rounded
// up to whole registers (20 -> 2, 264 -> 17), and 753 would need 48, past the 47 limit. Oversized
// word counts are refused rather than sent as their low byte (300 -> 44, 256 -> 0, 264 -> 8); an
// address above 16 bits keeps 0x2345 of 0x12345.
TEST(BuildReadFrame, Table) {
    const ReadCase cases[] = {
        {"16 words at 0x1234 from slave 7",
         Request(7, 3, 0, 0x1234, 16, 4),
         {0x07, 0x03, 0x12, 0x34, 0x00, 0x10},
         37},
        {"20 input bits take 2 registers",
         Request(1, 4, 0, 0, 20, 0),
         {0x01, 0x04, 0x00, 0x00, 0x00, 0x02},
         9},
        {"32 input bits take exactly 2", Request(1, 4, 0, 5, 32, 0), {1, 4, 0, 5, 0, 2}, 9},
        {"300 words are refused, not cut to 44", Request(2, 3, 0, 0, 300, 4), {}, 0},
        {"256 words are refused, not sent as 0", Request(2, 3, 0, 0, 256, 4), {}, 0},
        {"264 words are refused, not sent as 8", Request(2, 4, 0, 0, 264, 1), {}, 0},
        {"a negative count is refused", Request(2, 3, 0, 0, -1, 4), {}, 0},
        {"256 input bits take 16 registers", Request(1, 4, 0, 0, 256, 0), {1, 4, 0, 0, 0, 16}, 37},
        {"264 input bits take 17 registers", Request(1, 4, 0, 0, 264, 0), {1, 4, 0, 0, 0, 17}, 39},
        {"753 input bits would need 48 registers", Request(1, 4, 0, 0, 753, 0), {}, 0},
        {"address above 16 bits sends its low bits",
         Request(1, 3, 0, 0x12345, 1, 1),
         {1, 3, 0x23, 0x45, 0, 1},
         7},
        {"47 registers is the largest read", Request(1, 3, 0, 0, 47, 4), {1, 3, 0, 0, 0, 47}, 99},
        {"48 registers would overflow the reply buffer", Request(1, 3, 0, 0, 48, 4), {}, 0},
        {"255 input bits need 16 registers", Request(1, 3, 0, 0, 255, 0), {1, 3, 0, 0, 0, 16}, 37},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameArea frame;
        // Fills the area with 0x5C so that any byte the builder leaves unset shows.
        std::memset(&frame, 0x5C, sizeof frame);
        const bool built = tavrin::BuildReadFrame(c.entry, frame);
        EXPECT_EQ(built, !c.head.empty());
        if (!built) {
            EXPECT_EQ(frame.length, 0);
            continue;
        }
        EXPECT_EQ(Bytes(frame), WithCrc(c.head));
        EXPECT_EQ(frame.replyLength, c.replyLength);
        // A built read frame is 6 bytes plus 2 CRC, so the builder must zero everything from byte
        // 8 on.
        for (size_t i = 8; i < tavrin::kFrameAreaSize; ++i) ASSERT_EQ(frame.bytes[i], 0) << i;
    }
}

// A second argument of 1 sends zeros in place of the host words; the data follows the count (0,3)
// and byte count 6, each word high byte first. Reply length 8 is the 6-byte echo plus CRC.
TEST(BuildWriteFrame, WordsAsZerosOrHostValues) {
    TestHost host({.inputs = 0, .outputs = 0, .words = 16});
    host.Word(4) = 0x1122;
    host.Word(5) = 0x3344;
    host.Word(6) = 0xA0B0;
    const RequestEntry entry = Request(9, 16, 4, 0x0100, 3, 4);
    FrameArea frame;
    ASSERT_TRUE(tavrin::BuildWriteFrame(entry, 1, host.context(), frame));
    EXPECT_EQ(Bytes(frame), WithCrc({9, 16, 1, 0, 0, 3, 6, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(frame.replyLength, 8);
    ASSERT_TRUE(tavrin::BuildWriteFrame(entry, 0, host.context(), frame));
    EXPECT_EQ(Bytes(frame), WithCrc({9, 16, 1, 0, 0, 3, 6, 0x11, 0x22, 0x33, 0x44, 0xA0, 0xB0}));
}

// 20 bits round up to 2 registers, 4 data bytes. Output 4 + k goes to bit k of a register value,
// sent high byte first: register 1 has outputs 20 and 23 in bits 0 and 3, so 0x0009 goes out as
// 0x00, 0x09.
TEST(BuildWriteFrame, OutputBitsLowByteFirstAndTableEdge) {
    // 20 outputs from output 4: register 0 carries outputs 4..19, register 1
    // outputs 20..35, of which only 20..23 exist in a table of 24.
    TestHost host({.inputs = 0, .outputs = 24, .words = 4});
    for (uint32_t n : {4u, 11u, 12u, 19u, 20u, 23u}) host.SetOutput(n, true);
    const RequestEntry entry = Request(1, 16, 4, 0, 20, 1);
    FrameArea frame;
    ASSERT_TRUE(tavrin::BuildWriteFrame(entry, 0, host.context(), frame));
    EXPECT_EQ(Bytes(frame), WithCrc({1, 16, 0, 0, 0, 2, 4, 0x81, 0x81, 0x00, 0x09}));
    // Outputs 24..35 lie past the table of 24 and are read as off.
    EXPECT_TRUE(host.Clean());
}

// From word 2, word 3 lies past a table of 3 and sends 0; a variable of -1 also sends 0.
TEST(BuildWriteFrame, WordsBeyondTheTableSendZero) {
    TestHost host({.inputs = 0, .outputs = 0, .words = 3});
    host.Word(2) = 0xBEEF;
    FrameArea frame;
    ASSERT_TRUE(tavrin::BuildWriteFrame(Request(1, 16, 2, 0, 2, 4), 0, host.context(), frame));
    EXPECT_EQ(Bytes(frame), WithCrc({1, 16, 0, 0, 0, 2, 4, 0xBE, 0xEF, 0, 0}));
    ASSERT_TRUE(tavrin::BuildWriteFrame(Request(1, 16, -1, 0, 1, 4), 0, host.context(), frame));
    EXPECT_EQ(Bytes(frame), WithCrc({1, 16, 0, 0, 0, 1, 2, 0, 0}));
}

TEST(BuildWriteFrame, SizeLimits) {
    TestHost host({.inputs = 0, .outputs = 0, .words = 200});
    FrameArea frame;
    // 95 registers fill 7 head bytes, 190 data bytes and 2 CRC, the 199 checked below; 96 is
    // refused.
    ASSERT_TRUE(tavrin::BuildWriteFrame(Request(1, 16, 0, 0, 95, 4), 0, host.context(), frame));
    EXPECT_EQ(frame.length, 9 + 2 * 95);
    EXPECT_EQ(frame.bytes[6], 190);
    EXPECT_FALSE(tavrin::BuildWriteFrame(Request(1, 16, 0, 0, 96, 4), 0, host.context(), frame));
    EXPECT_FALSE(tavrin::BuildWriteFrame(Request(1, 16, 0, 0, 1000, 4), 1, host.context(), frame));
    EXPECT_FALSE(tavrin::BuildWriteFrame(Request(1, 16, 0, 0, -3, 4), 1, host.context(), frame));
    EXPECT_FALSE(tavrin::BuildWriteFrame(Request(1, 16, 0, 0, -3, 1), 1, host.context(), frame));
    EXPECT_FALSE(tavrin::BuildWriteFrame(Request(1, 16, 0, 0, 256, 4), 1, host.context(), frame));
    EXPECT_FALSE(tavrin::BuildWriteFrame(Request(1, 16, 0, 0, 264, 4), 1, host.context(), frame));
    // 95 registers of output bits is 1520 bits; one more bit is refused.
    ASSERT_TRUE(tavrin::BuildWriteFrame(Request(1, 16, 0, 0, 1520, 1), 1, host.context(), frame));
    EXPECT_FALSE(tavrin::BuildWriteFrame(Request(1, 16, 0, 0, 1521, 1), 1, host.context(), frame));
}

// The entry is zeroed and at most sizeof trame - 1 characters are copied, so the text always ends
// in a terminator.
FrameEntry Raw(uint8_t slave, uint8_t function, const char* text) {
    FrameEntry entry{};
    entry.escl = slave;
    entry.fonc = function;
    std::strncpy(entry.trame, text, sizeof entry.trame - 1);
    return entry;
}

// Each pair of hex digits becomes one byte after slave and function; an unpaired last digit is
// dropped ("ABC" gives only 0xAB) and empty text gives a two-byte head. Every raw frame expects an
// 8-byte reply.
TEST(BuildRawFrame, HexTextPairs) {
    struct Case {
        FrameEntry entry;
        std::vector<uint8_t> head;
    } const cases[] = {
        {Raw(1, 5, "0001FF00"), {0x01, 0x05, 0x00, 0x01, 0xFF, 0x00}},
        {Raw(1, 6, "ABC"), {0x01, 0x06, 0xAB}},
        {Raw(0, 0, "NU"), {0x00, 0x00, 0x8E}},
        {Raw(0, 0, ""), {0x00, 0x00}},
        // Hand-edited files: lower-case digits are the same digits.
        {Raw(1, 6, "005a"), {0x01, 0x06, 0x00, 0x5A}},
        {Raw(1, 16, "aBcDeF"), {0x01, 0x10, 0xAB, 0xCD, 0xEF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.trame);
        FrameArea frame;
        tavrin::BuildRawFrame(c.entry, frame);
        EXPECT_EQ(Bytes(frame), WithCrc(c.head));
        EXPECT_EQ(frame.replyLength, 8);
    }
}

// Reading stops at 199 characters: 99 pairs become 0xFF bytes, and the unpaired 199th character is
// dropped, giving 2 + 99 + 2 bytes.
TEST(BuildRawFrame, TextWithoutTerminatorStopsAt199Characters) {
    FrameEntry entry{};
    entry.escl = 1;
    entry.fonc = 16;
    std::memset(entry.trame, 'F', sizeof entry.trame);  // no terminator at all
    FrameArea frame;
    tavrin::BuildRawFrame(entry, frame);
    EXPECT_EQ(frame.length, 2 + 99 + 2);
    std::vector<uint8_t> head{1, 16};
    head.insert(head.end(), 99, 0xFF);
    EXPECT_EQ(Bytes(frame), WithCrc(head));
}

// A complete reply of `registers` registers in the instance's reply buffer.
void PutReply(TavrinInstance& instance, uint8_t byteCount, const std::vector<uint16_t>& values) {
    // Slave 1, function 3, then byteCount as given, which need not match the values; each value
    // high byte first, then the CRC. receivedLength is set to the whole reply and errorFrame is
    // cleared.
    std::vector<uint8_t> reply{1, 3, byteCount};
    for (uint16_t v : values) {
        reply.push_back(static_cast<uint8_t>(v >> 8));
        reply.push_back(static_cast<uint8_t>(v));
    }
    reply = WithCrc(reply);
    std::memcpy(instance.replyBuffer, reply.data(), reply.size());
    instance.receivedLength = static_cast<int32_t>(reply.size());
    instance.errorFrame = 0;
}

TEST(StoreReadReply, WordsAndTheirLimits) {
    TestHost host({.inputs = 0, .outputs = 0, .words = 10});
    TavrinInstance instance{};
    PutReply(instance, 6, {0x0102, 0xA1B2, 0xFFFF});
    // Values land from word varexe on: variable 2 takes the three registers into words 2, 3 and 4.
    tavrin::StoreReadReply(instance, Request(1, 3, 2, 0, 3, 4), host.context());
    EXPECT_EQ(host.Word(2), 0x0102);
    EXPECT_EQ(host.Word(3), 0xA1B2);
    EXPECT_EQ(host.Word(4), 0xFFFF);
    // A read request typed output bits is stored into words as well.
    tavrin::StoreReadReply(instance, Request(1, 3, 0, 0, 3, 1), host.context());
    EXPECT_EQ(host.Word(0), 0x0102);

    // The byte count claims 40 registers where 3 arrived: 3 are stored.
    TestHost wide({.inputs = 0, .outputs = 0, .words = 64});
    PutReply(instance, 80, {1, 2, 3});
    // 80 claims 40 registers, but the 11 received bytes hold only 3, so word 2 gets 3 and word 3
    // keeps 0.
    tavrin::StoreReadReply(instance, Request(1, 3, 0, 0, 3, 4), wide.context());
    EXPECT_EQ(wide.Word(2), 3);
    EXPECT_EQ(wide.Word(3), 0);  // the CRC is not taken for a register

    // Words past the table's end, or before its start, are not written.
    PutReply(instance, 6, {7, 8, 9});
    // From word 8 a table of 10 holds words 8 and 9; the third value is dropped. From -2 the first
    // two are dropped and the third, 9, lands in word 0.
    tavrin::StoreReadReply(instance, Request(1, 3, 8, 0, 3, 4), host.context());
    EXPECT_EQ(host.Word(8), 7);
    EXPECT_EQ(host.Word(9), 8);
    tavrin::StoreReadReply(instance, Request(1, 3, -2, 0, 3, 4), host.context());
    EXPECT_EQ(host.Word(0), 9);
    EXPECT_TRUE(host.Clean());
    EXPECT_TRUE(wide.Clean());
}

TEST(StoreReadReply, InputBitsWholeRegistersLowByteFirst) {
    // 20 input bits from input 3 ask 2 registers: 32 bits are stored.
    TestHost host({.inputs = 40, .outputs = 0, .words = 0});
    TavrinInstance instance{};
    // Bit k of the reply's registers goes to input 3 + k: 0x8001 sets inputs 3 and 18, 0x00F0 sets
    // 23..26. Two whole registers cover inputs 3..34, so 35..39 stay off.
    PutReply(instance, 4, {0x8001, 0x00F0});
    tavrin::StoreReadReply(instance, Request(1, 4, 3, 0, 20, 0), host.context());
    std::vector<int> on;
    for (uint32_t n = 0; n < 40; ++n) {
        if (host.Input(n)) on.push_back(static_cast<int>(n));
    }
    EXPECT_EQ(on, (std::vector<int>{3, 18, 23, 24, 25, 26}));
    for (uint32_t n = 35; n < 40; ++n) EXPECT_FALSE(host.Input(n));
    EXPECT_TRUE(host.Clean());
}

TEST(StoreReadReply, InputBitsAtTheTableEdgeAndErrorFrames) {
    // 16 inputs exist; a read of 32 bits from input 4 stores inputs 4..15 only.
    TestHost host({.inputs = 16, .outputs = 0, .words = 0});
    TavrinInstance instance{};
    PutReply(instance, 4, {0xFFFF, 0xFFFF});
    // 32 bits from input 4 would reach 35; only 4..15 exist in a table of 16 and are set.
    tavrin::StoreReadReply(instance, Request(1, 4, 4, 0, 32, 0), host.context());
    for (uint32_t n = 0; n < 16; ++n) EXPECT_EQ(host.Input(n), n >= 4) << n;
    EXPECT_TRUE(host.Clean());

    TestHost other({.inputs = 16, .outputs = 0, .words = 4});
    PutReply(instance, 2, {0x1234});
    // With errorFrame set, neither the word read nor the bit read stores anything.
    instance.errorFrame = 1;
    tavrin::StoreReadReply(instance, Request(1, 3, 0, 0, 1, 4), other.context());
    tavrin::StoreReadReply(instance, Request(1, 3, 0, 0, 16, 0), other.context());
    EXPECT_EQ(other.Word(0), 0);
    EXPECT_EQ(other.Bits().Total(), 0u);
}

TEST(WriteErrorWords, CodeAndPositionInsideTheTable) {
    TestHost host({.inputs = 0, .outputs = 0, .words = 10});
    TavrinInstance instance{};
    instance.errorWord = 3;
    // Word N gets the error code and word N + 1 the low 16 bits of requestIndex, here 0x0005 of
    // 0x10005.
    instance.requestIndex = 0x10005;
    tavrin::WriteErrorWords(instance, tavrin::kErrorException, host.context());
    EXPECT_EQ(host.Word(3), 0xFFFD);
    EXPECT_EQ(host.Word(4), 0x0005);
    // With N = 9 only word 9 is written, since word 10 lies past a table of 10.
    instance.errorWord = 9;  // N+1 lies past the table
    tavrin::WriteErrorWords(instance, tavrin::kErrorTimeout, host.context());
    EXPECT_EQ(host.Word(9), 0xFFFF);
    // Both words lie outside the table, so nothing is written; the call with a null context must
    // also return without writing.
    instance.errorWord = 0xFFFF;
    tavrin::WriteErrorWords(instance, tavrin::kErrorOverflow, host.context());
    EXPECT_TRUE(host.Clean());
    tavrin::WriteErrorWords(instance, tavrin::kErrorOverflow, nullptr);
}

}  // namespace
