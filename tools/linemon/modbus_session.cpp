/*
 * Cuts the frames read from the line into Modbus RTU pieces, decides for each whether it is a
 * request or a reply, and reports it as an event with statistics. OnFrame first lets a held,
 * cut-short piece join the new frame. Split then cuts wherever a known length with a matching CRC
 * ends a frame, and holds back a last piece that is too short. A request gives up any pending
 * request and, when its CRC is right and it is not a broadcast, becomes the new pending one. A
 * reply consumes the pending request and is counted under it.
 */
#include "modbus_session.h"

#include <algorithm>

#include "modbus_crc.h"

namespace linemon {
namespace {

LineEvent FrameEvent(const RawFrame& piece, const linecodec::ModbusFrame& f, Role role) {
    LineEvent event;
    event.us = piece.FirstUs();
    event.endUs = piece.LastUs();
    event.source = piece.source;
    event.role = role;
    event.bytes = piece.bytes;
    event.text = linecodec::DescribeModbus(f);
    event.crc = f.crcOk ? "ok" : "bad";
    // The slave and function fields are set only when the bytes hold them, so a one-byte piece
    // keeps function -1.
    if (piece.bytes.size() >= 1) event.slave = f.slave;
    if (piece.bytes.size() >= 2) event.function = f.function;
    if (f.exception) event.exceptionCode = f.exceptionCode;
    return event;
}

// Why a frame's length is not its form's, or empty.
std::string LengthProblem(const RawFrame& piece, Role role) {
    const uint8_t* b = piece.bytes.data();
    const size_t n = piece.bytes.size();
    const int expected = role == Role::Request ? linecodec::ModbusRequestLength(b, n)
                                               : linecodec::ModbusReplyLength(b, n);
    // A negative length means the form is unknown, while 0 means there are too few bytes to tell
    // the length.
    if (expected < 0) return {};  // a function of unknown form: only the CRC tells
    // Example: 5 bytes of an 8-byte request give "cut short: 5 bytes of 8".
    if (expected == 0 || n < static_cast<size_t>(expected)) {
        return "cut short: " + std::to_string(n) + " bytes" +
               (expected > 0 ? " of " + std::to_string(expected) : std::string());
    }
    // Example: 10 bytes where 8 are expected give "2 bytes after the 8 of the frame".
    if (n > static_cast<size_t>(expected)) {
        return std::to_string(n - static_cast<size_t>(expected)) + " bytes after the " +
               std::to_string(expected) + " of the frame";
    }
    return {};
}

}  // namespace

Role ModbusSession::RoleOf(Source source, const uint8_t* b, size_t n) const {
    // When relaying, the side alone decides the role.
    if (source == Source::Master) return Role::Request;
    if (source == Source::Device) return Role::Reply;
    // On a listening port with no pending request, every frame starts a request.
    if (!pending_) return Role::Request;
    // A frame from the pending request's slave is taken as its reply without any check of form or
    // CRC.
    if (b[0] == pending_->slave) return Role::Reply;
    // Another slave number: a reply from the wrong slave has the reply's form
    // for the pending function and a right CRC; anything else starts a request.
    const int length = linecodec::ModbusReplyLength(b, n);
    // Masking 0x7F lets an exception reply match too: with function 3 pending, a second byte of
    // 0x83 matches.
    if (n >= 2 && (b[1] & 0x7F) == pending_->function && length > 0 &&
        static_cast<size_t>(length) <= n &&
        linecodec::ModbusCrcMatches(b, static_cast<size_t>(length))) {
        return Role::Reply;
    }
    return Role::Request;
}

void ModbusSession::OnFrame(const RawFrame& frame) {
    // A held piece joined with this frame keeps the role it was held with and records the gap
    // between its two parts.
    if (std::optional<HeldPiece> joined = JoinHeld(frame)) {
        Split(joined->piece, joined->role, joined->gapUs);
    } else {
        Split(frame, std::nullopt, 0);
    }
}

void ModbusSession::Split(const RawFrame& frame, std::optional<Role> firstRole,
                          int64_t innerGapUs) {
    size_t at = 0;
    while (at < frame.bytes.size()) {
        const uint8_t* b = frame.bytes.data() + at;
        const size_t left = frame.bytes.size() - at;
        // Only the first piece of a joined frame takes the held role; each later piece is classed
        // again.
        const Role role = at == 0 && firstRole ? *firstRole : RoleOf(frame.source, b, left);
        const int length = role == Role::Request ? linecodec::ModbusRequestLength(b, left)
                                                 : linecodec::ModbusReplyLength(b, left);
        size_t take = left;
        // Two frames run together: the first ends where its form and CRC say.
        if (length > 0 && static_cast<size_t>(length) < left &&
            linecodec::ModbusCrcMatches(b, static_cast<size_t>(length))) {
            take = static_cast<size_t>(length);
        }
        RawFrame piece = frame.Part(at, take);
        at += take;
        // An unknown form (-1) is never cut short, but a length of 0, too few bytes to tell, is.
        const bool cutShort = length >= 0 && (length == 0 || take < static_cast<size_t>(length));
        // Only the last piece can fall short, since each earlier piece was cut at its full length.
        if (at == frame.bytes.size() && cutShort) {
            Hold(std::move(piece), role, innerGapUs);
            return;
        }
        Report(piece, role, innerGapUs);
        // The gap inside a joined frame belongs only to its first piece.
        innerGapUs = 0;
    }
}

void ModbusSession::OnRequest(const RawFrame& piece, int64_t innerGapUs) {
    // A pending request that got no answer is given up at this request's first byte.
    GiveUpPending(piece.FirstUs(), "the next request came first");
    const linecodec::ModbusFrame f = linecodec::DecodeModbus(piece.bytes.data(), piece.bytes.size(),
                                                             linecodec::FrameRole::Request);
    LineEvent event = FrameEvent(piece, f, Role::Request);
    ExchangeCounts& row = statistics_.Row(event.slave, event.function);
    ++row.requests;
    event.problem = LengthProblem(piece, Role::Request);
    // A CRC error is counted ahead of a length problem, so each request adds to at most one fault
    // count.
    if (!f.crcOk) {
        ++row.crcErrors;
    } else if (!event.problem.empty()) {
        ++row.other;
    }
    NoteInnerGap(event, innerGapUs, SilenceUs());
    // Slave 0 is the Modbus broadcast address, which gets no reply, so nothing is left pending.
    if (f.crcOk && f.slave == 0) {
        event.text += " (broadcast: no reply)";
    } else if (f.crcOk && piece.bytes.size() >= 2) {
        pending_ = Pending{f.slave, f.function, piece.LastUs()};
    }
    NoteTiming(event);
    Emit(event);
}

void ModbusSession::OnReply(const RawFrame& piece, int64_t innerGapUs) {
    const linecodec::ModbusFrame f = linecodec::DecodeModbus(piece.bytes.data(), piece.bytes.size(),
                                                             linecodec::FrameRole::Reply);
    LineEvent event = FrameEvent(piece, f, Role::Reply);
    event.problem = LengthProblem(piece, Role::Reply);
    // With no request pending, the reply counts as "other" under its own slave and function, and
    // any length problem found stays as its message.
    if (!pending_) {
        ++statistics_.Row(event.slave, event.function).other;
        if (event.problem.empty()) event.problem = "a reply without a request";
    } else {
        // Counted under the request it answers, whoever answered.
        const Pending request = *pending_;
        pending_.reset();
        ExchangeCounts& row = statistics_.Row(request.slave, request.function);
        // Measured from the request's last byte to the reply's first byte.
        event.responseUs = piece.FirstUs() - request.endUs;
        // The time is counted for every reply to a pending request, even one from the wrong slave
        // or with a bad CRC.
        statistics_.AddResponse(request.slave, request.function, *event.responseUs);
        // Only the first check that applies is counted, in this order: length, CRC, slave,
        // function, exception, and otherwise a good reply.
        if (!event.problem.empty()) {
            ++row.other;
        } else if (!f.crcOk) {
            ++row.crcErrors;
        } else if (f.slave != request.slave) {
            ++row.other;
            event.problem = "slave " + std::to_string(f.slave) + " answered a request to slave " +
                            std::to_string(request.slave);
        } else if (f.function != request.function) {
            ++row.other;
            event.problem = "function " + std::to_string(f.function) +
                            " answered a request of function " + std::to_string(request.function);
        } else if (f.exception) {
            ++row.exceptions;
        } else {
            ++row.replies;
        }
    }
    NoteInnerGap(event, innerGapUs, SilenceUs());
    NoteTiming(event);
    Emit(event);
}

}  // namespace linemon
