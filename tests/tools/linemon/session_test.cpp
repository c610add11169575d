// The monitor's reading of a line from timed bytes, without any I/O: frames
// cut at silences and where their lengths say, requests paired with replies,
// what is wrong with each, the silences and response times, the statistics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "event_printer.h"
#include "frame_splitter.h"
#include "modbus_crc.h"
#include "protocol_session.h"

namespace {

using linemon::LineEvent;
using linemon::Role;
using linemon::Source;

// Takes the bytes by value so a braced list can be passed straight in, and returns that copy with
// the Modbus CRC that AppendModbusCrc adds at its end.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes) {
    linecodec::AppendModbusCrc(bytes);
    return bytes;
}

// A request to slave 1, function 3, for 2 registers from address 0. It is 8 bytes once the CRC is
// on.
const std::vector<uint8_t> kRead = WithCrc({1, 3, 0, 0, 0, 2});
// The matching reply: a byte count of 4, then the registers 0x2000 and 0x2001, then the CRC, 9
// bytes in all. The "cut short: 4 bytes of 9" case below depends on that total.
const std::vector<uint8_t> kReply = WithCrc({1, 3, 4, 0x20, 0x00, 0x20, 0x01});

// A line at 19200 baud (frames end after 1822 us of silence), replies
// awaited for 100 ms.
class Line {
public:
    // The session reports every event into `events`, and the splitter hands each frame it closes
    // to session_. Both lambdas capture this. `events` and session_ are declared before splitter_,
    // so both exist before the splitter can call into them.
    explicit Line(linemon::Protocol protocol = linemon::Protocol::Modbus)
        : session_(linemon::MakeSession(protocol, {19200, 'N', 8, 1}, 100'000,
                                        [this](const LineEvent& e) { events.push_back(e); })),
          splitter_(linecodec::FrameSilenceUs({19200, 'N', 8, 1}),
                    [this](linemon::RawFrame&& f) { session_->OnFrame(f); }) {}

    // Bytes only reach the session once the splitter ends a frame: by a silence, by the length it
    // expects, by At or by End.
    void Send(Source source, int64_t us, const std::vector<uint8_t>& bytes) {
        splitter_.Add({source, us, bytes});
    }
    // The splitter is ticked first, so a frame closed by this silence reaches the session before
    // the session's own Tick runs at the same instant.
    void At(int64_t us) {
        splitter_.Tick(us);
        session_->Tick(us);
    }
    // Flush comes before Finish so that a frame still held by the splitter is delivered and judged
    // before the session closes.
    void End() {
        splitter_.Flush();
        session_->Finish();
    }
    // A pair that never appeared gives zeroed counts rather than an error, so tests can assert
    // zeros for it.
    linemon::ExchangeCounts Row(int slave, int function) {
        const auto& rows = session_->Statistics().Rows();
        const auto found = rows.find({slave, function});
        return found == rows.end() ? linemon::ExchangeCounts{} : found->second;
    }

    std::vector<LineEvent> events;

private:
    std::unique_ptr<linemon::ProtocolSession> session_;
    linemon::FrameSplitter splitter_;
};

// Two exchanges. Each response is the reply's time minus the request's: 6000 - 1000 = 5000 us, and
// 29000 - 20000 = 9000 us.
TEST(ModbusSession, PairsARequestWithItsReply) {
    Line line;
    line.Send(Source::Master, 1000, kRead);
    line.Send(Source::Device, 6000, kReply);
    line.Send(Source::Master, 20000, kRead);
    line.Send(Source::Device, 29000, kReply);
    line.End();
    // Two requests and two replies, with no time-out event between them.
    ASSERT_EQ(line.events.size(), 4u);
    const LineEvent& reply = line.events[1];
    EXPECT_EQ(reply.role, Role::Reply);
    EXPECT_EQ(reply.text, "slave 1 reply 2 registers: 2000 2001");
    EXPECT_EQ(reply.crc, "ok");
    EXPECT_EQ(reply.responseUs, 5000);
    EXPECT_EQ(reply.silenceUs, 5000);
    EXPECT_FALSE(reply.shortSilence);
    EXPECT_TRUE(reply.problem.empty());
    EXPECT_FALSE(line.events[0].silenceUs.has_value());  // nothing before the first frame
    const linemon::ExchangeCounts row = line.Row(1, 3);
    EXPECT_EQ(row.requests, 2u);
    EXPECT_EQ(row.replies, 2u);
    // The mean is (5000 + 9000) / 2 = 7000 us, and the worst is the second exchange.
    EXPECT_EQ(row.MeanResponseUs(), 7000);
    EXPECT_EQ(row.worstResponseUs, 9000);
}

// One faulty reply to the request kRead. `counter` names the ExchangeCounts field that must end at
// 1. `problem` is a substring expected in the reply event's problem text; when empty, that text is
// not checked.
struct Misbehaviour {
    const char* name;
    std::vector<uint8_t> reply;  // empty: none
    // A pointer to member, so one loop can check a different counter for each case through
    // row.*counter.
    uint64_t linemon::ExchangeCounts::*counter;
    std::string problem;  // part of the reply's problem text
};

TEST(ModbusSession, WhatIsWrongWithAReply) {
    std::vector<uint8_t> badCrc = kReply;
    // XOR with a nonzero value always changes the last CRC byte, so the CRC no longer matches.
    badCrc.back() ^= 0x5A;
    std::vector<uint8_t> extra = kReply;
    // Two bytes after a complete reply. The splitter cuts them off as a frame of their own.
    extra.push_back(0x55);
    extra.push_back(0x55);
    const Misbehaviour cases[] = {
        {"exception", WithCrc({1, 0x83, 2}), &linemon::ExchangeCounts::exceptions, ""},
        {"wrong CRC", badCrc, &linemon::ExchangeCounts::crcErrors, ""},
        {"another slave", WithCrc({9, 3, 4, 0x20, 0x00, 0x20, 0x01}),
         &linemon::ExchangeCounts::other, "slave 9 answered a request to slave 1"},
        {"another function", WithCrc({1, 4, 4, 0x20, 0x00, 0x20, 0x01}),
         &linemon::ExchangeCounts::other, "function 4 answered a request of function 3"},
        {"silence", {}, &linemon::ExchangeCounts::noReply, ""},
        {"cut short, then silent",
         {1, 3, 4, 0x20},
         &linemon::ExchangeCounts::other,
         "cut short: 4 bytes of 9"},
        {"two bytes more", extra, &linemon::ExchangeCounts::replies, ""},
    };
    // Each case gets a fresh Line, so no case's events or counts leak into the next.
    for (const Misbehaviour& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        line.Send(Source::Master, 0, kRead);
        // The reply comes 4 ms after the request, well inside the 100 ms wait.
        if (!c.reply.empty()) line.Send(Source::Device, 4000, c.reply);
        line.At(200'000);  // past the reply time-out
        line.End();
        const linemon::ExchangeCounts row = line.Row(1, 3);
        EXPECT_EQ(row.requests, 1u);
        // Checks the counter the case names through its member pointer.
        EXPECT_EQ(row.*c.counter, 1u);
        // One outcome for the one request (the two extra bytes are a frame of
        // their own, counted under the slave and function they seem to name).
        EXPECT_EQ(row.replies + row.noReply + row.crcErrors + row.exceptions + row.other, 1u);
        // At least the request and the event for its outcome.
        ASSERT_GE(line.events.size(), 2u);
        if (!c.problem.empty()) {
            EXPECT_NE(line.events[1].problem.find(c.problem), std::string::npos)
                << line.events[1].problem;
        }
        // The two trailing bytes show up as a third event that no request explains.
        if (c.reply == extra) {
            ASSERT_EQ(line.events.size(), 3u);
            EXPECT_EQ(line.events[2].problem, "a reply without a request");
        }
        // With no reply at all, the second event is the time-out itself rather than a frame.
        if (c.counter == &linemon::ExchangeCounts::noReply) {
            EXPECT_EQ(line.events[1].kind, LineEvent::Kind::NoReply);
            EXPECT_NE(line.events[1].text.find("time-out"), std::string::npos);
        }
    }
}

// A reply delivered in two chunks must come out as one frame with a good CRC, and the delay inside
// it must be reported.
TEST(ModbusSession, AReplyInTwoPartsIsOneFrameWithItsGapNamed) {
    Line line;
    line.Send(Source::Master, 0, kRead);
    line.Send(Source::Device, 4000, {kReply.begin(), kReply.begin() + 4});
    // The second chunk arrives 20000 us later, far past the 1822 us silence that would otherwise
    // end a frame.
    line.Send(Source::Device, 24000, {kReply.begin() + 4, kReply.end()});
    line.End();
    ASSERT_EQ(line.events.size(), 2u);
    EXPECT_EQ(line.events[1].bytes, kReply);
    EXPECT_EQ(line.events[1].crc, "ok");
    // The 24000 - 4000 = 20000 us gap, shown in milliseconds.
    EXPECT_EQ(line.events[1].problem, "a gap of 20.0 ms inside the frame");
    EXPECT_EQ(line.Row(1, 3).replies, 1u);
}

TEST(ModbusSession, ANewRequestEndsTheWaitAndShortSilencesAreMarked) {
    Line line;
    line.Send(Source::Master, 0, kRead);
    const std::vector<uint8_t> toSlave2 = WithCrc({2, 3, 0, 0, 0, 2});
    // The second request comes at 50 ms, before slave 1's 100 ms wait has run out.
    line.Send(Source::Master, 50'000, toSlave2);
    line.Send(Source::Device, 50'300, WithCrc({2, 3, 4, 0, 1, 0, 2}));  // 300 us later
    line.End();
    // The events are: request 1, its NoReply, request 2, and slave 2's reply.
    ASSERT_EQ(line.events.size(), 4u);
    EXPECT_EQ(line.events[1].kind, LineEvent::Kind::NoReply);
    EXPECT_EQ(line.events[1].slave, 1);
    EXPECT_NE(line.events[1].text.find("the next request came first"), std::string::npos);
    // 50300 - 50000 = 300 us, below the 1822 us frame silence, so it is flagged as short.
    EXPECT_EQ(line.events[3].silenceUs, 300);
    EXPECT_TRUE(line.events[3].shortSilence);
    EXPECT_EQ(line.Row(1, 3).noReply, 1u);
    EXPECT_EQ(line.Row(2, 3).replies, 1u);
}

// Source::Line gives no direction, so the session must work out requests from replies from the
// frames alone.
TEST(ModbusSession, ListeningTellsRequestsFromRepliesAndCutsFramesThatRanTogether) {
    Line line;
    // Request and reply in one read (an adapter that delivers in bursts).
    std::vector<uint8_t> both = kRead;
    both.insert(both.end(), kReply.begin(), kReply.end());
    // Both frames sit in one chunk at time 0, and the splitter has to cut them apart by length.
    line.Send(Source::Line, 0, both);
    // A reply from another slave than asked, then a broadcast, then a request
    // to slave 2 that nobody answers.
    line.Send(Source::Line, 20'000, kRead);
    // A reply from slave 7 while slave 1 was asked. It still ends slave 1's wait, counted under
    // row (1, 3).
    line.Send(Source::Line, 25'000, WithCrc({7, 3, 4, 0x20, 0x00, 0x20, 0x01}));
    // A broadcast write: slave 0, function 6. Row (0, 6) must show no time-out, because no reply
    // is awaited.
    line.Send(Source::Line, 40'000, WithCrc({0, 6, 0, 1, 0, 1}));
    line.Send(Source::Line, 60'000, WithCrc({2, 4, 0, 0, 0, 1}));
    // 300000 - 60000 = 240000 us, past the 100 ms wait for slave 2.
    line.At(300'000);
    line.End();
    std::vector<Role> roles;
    for (const LineEvent& e : line.events) {
        // NoReply events stand as Unknown, so the time-out takes a place in the sequence.
        roles.push_back(e.kind == LineEvent::Kind::NoReply ? Role::Unknown : e.role);
    }
    // Six frames plus the one time-out at the end.
    EXPECT_EQ(roles, (std::vector<Role>{Role::Request, Role::Reply, Role::Request, Role::Reply,
                                        Role::Request, Role::Request, Role::Unknown}));
    EXPECT_EQ(line.events[1].bytes, kReply);
    EXPECT_EQ(line.events[1].silenceUs, 0);  // one read: no silence seen between them
    EXPECT_EQ(line.events[3].problem, "slave 7 answered a request to slave 1");
    EXPECT_NE(line.events[4].text.find("broadcast"), std::string::npos);
    EXPECT_EQ(line.Row(1, 3).replies, 1u);
    EXPECT_EQ(line.Row(1, 3).other, 1u);
    EXPECT_EQ(line.Row(0, 6).noReply, 0u);
    EXPECT_EQ(line.Row(2, 4).noReply, 1u);
}

// Two-byte requests, each expecting a two-byte reply. All counts go under the row (-1, -1).
TEST(Grl40Session, ExchangesOneByteRepliesAndSilence) {
    Line line(linemon::Protocol::Grl40);
    line.Send(Source::Master, 0, {0x05, 0x00});
    line.Send(Source::Device, 4000, {0x01, 0x80});
    line.Send(Source::Master, 20'000, {0x06, 0x00});
    // Half a reply, then 576 ms of silence. The partial frame counts as "other".
    line.Send(Source::Device, 24'000, {0x01});  // one byte of two
    line.Send(Source::Master, 600'000, {0x07, 0x00});
    // 800000 - 600000 = 200000 us, past the 100 ms wait for the third request.
    line.At(800'000);  // no reply at all
    line.End();
    // The events are: request, reply, request, partial reply, request, NoReply.
    ASSERT_EQ(line.events.size(), 6u);
    EXPECT_EQ(line.events[0].text, "outputs 0x0005 (0 2)");
    EXPECT_EQ(line.events[1].text, "inputs 0x0001 (0), bit 15 set");
    // The reply at 4000 us minus the request at 0.
    EXPECT_EQ(line.events[1].responseUs, 4000);
    EXPECT_NE(line.events[3].problem.find("one byte of two"), std::string::npos);
    EXPECT_EQ(line.events[5].kind, LineEvent::Kind::NoReply);
    const linemon::ExchangeCounts row = line.Row(-1, -1);
    EXPECT_EQ(row.requests, 3u);
    EXPECT_EQ(row.replies, 1u);
    EXPECT_EQ(row.other, 1u);
    EXPECT_EQ(row.noReply, 1u);
}

// FrameLine prints times relative to its second argument, then the role, the hex bytes, the text,
// the CRC, the response and the silence.
TEST(EventPrinter, ALineForPeople) {
    LineEvent e;
    e.us = 1'500'000;
    e.role = Role::Reply;
    e.bytes = WithCrc({3, 0x83, 2});
    e.text = "slave 3 exception 02 illegal data address (read holding registers)";
    e.crc = "ok";
    e.responseUs = 800;
    e.silenceUs = 800;
    e.shortSilence = true;
    // 1'500'000 - 500'000 = 1'000'000 us, printed as 1.000000 seconds. shortSilence adds the
    // "under 3.5 characters" note.
    EXPECT_EQ(linemon::EventPrinter::FrameLine(e, 500'000),
              "1.000000 rep 03 83 02 61 31  slave 3 exception 02 illegal data address (read "
              "holding registers)  CRC ok  response 800 us  silence 800 us (under 3.5 characters)");
}

}  // namespace
