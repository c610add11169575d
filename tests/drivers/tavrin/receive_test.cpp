// The reply receiver, with the test writing the slave's bytes on the line.
#include <unistd.h>

#include "frames.h"
#include "port_layer.h"
#include "wire_fixture.h"

namespace tavrintest {
namespace {

struct ReceiveCase {
    const char* name;
    int32_t timeout;
    std::vector<std::vector<uint8_t>> parts;  // one look after each part
    std::vector<int32_t> results;             // of those looks
    int finalLookAfterMs;                     // -1: no look after the parts
    int32_t finalResult;
    uint16_t word;  // host word N afterwards
    int32_t errorFrame;
};

using ReceiveReplyTest = WireTest;

TEST_F(ReceiveReplyTest, Table) {
    // A five-byte reply: address 1, the function with its high bit set, one code byte, then the
    // two CRC bytes WithCrc appends; the split cases below cut it at offsets 2 and 1.
    const std::vector<uint8_t> exception = WithCrc({0x01, 0x83, 0x02});
    // Eight bytes, the length every case asks SendRequest to await, so this is the well-formed
    // normal reply.
    const std::vector<uint8_t> echo = WithCrc({0x01, 0x05, 0x00, 0x01, 0xFF, 0x00});
    std::vector<uint8_t> badCrc = echo;
    // Byte 7 is the last CRC byte: flipping its low bit keeps the length at 8 but breaks the
    // check, so ReceiveReply answers -1 while the host words stay kUntouched.
    badCrc[7] ^= 0x01;
    // Both frames below carry address 2 while the request went to slave 1; the short one ends at
    // once with 0xFFFE, the long one only in the time-out.
    const std::vector<uint8_t> otherShort = WithCrc({0x02, 0x83, 0x02});
    const std::vector<uint8_t> otherLong = WithCrc({0x02, 0x05, 0x00, 0x01, 0xFF, 0x00});
    // Bytes [from, to) of b, so part(exception, 0, 2) followed by part(exception, 2, 5) rebuilds
    // all five bytes.
    auto part = [](const std::vector<uint8_t>& b, size_t from, size_t to) {
        return std::vector<uint8_t>(b.begin() + from, b.begin() + to);
    };
    const ReceiveCase cases[] = {
        {"exception at once", 500, {exception}, {1}, -1, 0, 0xFFFD, 1},
        {"exception in 2 + 3",
         500,
         {part(exception, 0, 2), part(exception, 2, 5)},
         {0, 1},
         -1,
         0,
         0xFFFD,
         1},
        {"exception in 1 + 4",
         500,
         {part(exception, 0, 1), part(exception, 1, 5)},
         {0, 1},
         -1,
         0,
         0xFFFD,
         1},
        {"exception byte by byte is not recognised",
         60,
         {part(exception, 0, 1), part(exception, 1, 2), part(exception, 2, 3),
          part(exception, 3, 4), part(exception, 4, 5)},
         {0, 0, 0, 0, 0},
         80,
         -1,
         0xFFFF,
         0},
        {"normal reply in 4 + 4",
         500,
         {part(echo, 0, 4), part(echo, 4, 8)},
         {0, 1},
         -1,
         0,
         kUntouched,
         0},
        {"normal reply at once", 500, {echo}, {1}, -1, 0, kUntouched, 0},
        {"wrong CRC: failure without error code", 500, {badCrc}, {-1}, -1, 0, kUntouched, 0},
        {"ten bytes for eight",
         500,
         {WithCrc({1, 5, 0, 1, 0xFF, 0, 0, 0})},
         {-1},
         -1,
         0,
         0xFFFC,
         0},
        {"another slave, 5 bytes", 500, {otherShort}, {1}, -1, 0, 0xFFFE, 1},
        {"another slave, 8 bytes, ends in the time-out", 60, {otherLong}, {0}, 80, -1, 0xFFFF, 1},
        {"silence until the time-out", 40, {}, {}, 60, -1, 0xFFFF, 0},
        {"time-out 0 fails once the tick moved", 0, {}, {}, 3, -1, 0xFFFF, 0},
        {"silence within the time-out", 500, {}, {}, 20, 0, kUntouched, 0},
        {"a negative time-out never expires", -1, {}, {}, 30, 0, kUntouched, 0},
    };
    for (const ReceiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInstance();
        instance_.requestIndex = 4;
        uint32_t lastSent = 0;
        const uint8_t request[8] = {1, 5, 0, 1, 0xFF, 0, 0xDD, 0xFA};
        tavrin::SendRequest(instance_, request, 8, 8, 1, c.timeout, lastSent);
        EXPECT_EQ(link_->ReadFrame(500, 2), std::vector<uint8_t>(request, request + 8));
        // The tick handed back through lastSent is the one kept in instance_.sendTick, which the
        // time-out is measured from.
        EXPECT_EQ(lastSent, +instance_.sendTick);
        uint32_t total = 0;
        for (size_t i = 0; i < c.parts.size(); ++i) {
            link_->Write(c.parts[i]);
            total += static_cast<uint32_t>(c.parts[i].size());
            // Waits only for the bytes the receiver has not yet taken into its buffer: in
            // "exception in 2 + 3" the first wait is for 2 bytes, then after receivedLength became
            // 2 and total 5, for 5 - 2 = 3.
            ASSERT_TRUE(WaitWaiting(total - static_cast<uint32_t>(+instance_.receivedLength)));
            EXPECT_EQ(tavrin::ReceiveReply(instance_, host_.context()), c.results[i]) << i;
        }
        // Sleeping past the time-out makes this look the one that decides: with time-out 60 and 80
        // ms of sleep it gives -1 and 0xFFFF.
        if (c.finalLookAfterMs >= 0) {
            usleep(static_cast<useconds_t>(c.finalLookAfterMs) * 1000);
            EXPECT_EQ(tavrin::ReceiveReply(instance_, host_.context()), c.finalResult);
        }
        EXPECT_EQ(host_.Word(kErrorWord), c.word);
        EXPECT_EQ(host_.Word(kErrorWord + 1), c.word == kUntouched ? kUntouched : 4);
        EXPECT_EQ(+instance_.errorFrame, c.errorFrame);
        const int32_t last = c.finalLookAfterMs >= 0 ? c.finalResult : c.results.back();
        // A look that ended, in success or failure, clears expectedLength; a look still waiting
        // (result 0) leaves it set.
        EXPECT_EQ(+instance_.expectedLength == 0, last != 0);
        // Failures that purge leave nothing behind; the others read all.
        EXPECT_EQ(tavrin::BytesWaiting(kPort), 0u);
        EXPECT_TRUE(host_.Clean());
        // Purging here empties the line, so each case starts with nothing waiting.
        tavrin::PurgePort(kPort, 0xF);
    }
}

TEST_F(ReceiveReplyTest, NothingTheWireBringsOverflowsTheReplyBuffer) {
    // However many bytes arrive, and whatever the awaited length says, the
    // receiver never writes past its 100-byte buffer.
    const int32_t awaited[] = {8, 99, 100, 250, 5000};
    for (int32_t length : awaited) {
        SCOPED_TRACE(length);
        ResetInstance();
        uint32_t lastSent = 0;
        const uint8_t request[8] = {1, 3, 0, 0, 0, 1, 0x84, 0x0A};
        tavrin::SendRequest(instance_, request, 8, length, 1, 500, lastSent);
        link_->Drain();
        std::vector<uint8_t> flood(300, 0x01);
        // Up to three chunks of 60 bytes, stopping as soon as the receiver ends (expectedLength
        // 0); with 250 or 5000 awaited, 180 bytes can arrive, more than the buffer holds.
        for (int i = 0; i < 3 && instance_.expectedLength != 0; ++i) {
            link_->Write(flood.data(), 60);
            ASSERT_TRUE(WaitWaiting(60));
            tavrin::ReceiveReply(instance_, host_.context());
            // Checked after every look, not only at the end, so an overrun in the middle of the
            // flood also fails.
            ASSERT_LE(+instance_.receivedLength, static_cast<int32_t>(tavrin::kReplyBufferSize));
        }
        tavrin::PurgePort(kPort, 0xF);
        EXPECT_TRUE(host_.Clean());
    }
}

}  // namespace
}  // namespace tavrintest
