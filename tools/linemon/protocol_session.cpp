/*
 * Holds the part of a session that every protocol shares: time-outs of the pending request, pieces
 * of a frame held back across a silence, the silence before each frame, and reports of missing
 * replies, all passed to the sink. The per-protocol sessions that MakeSession builds decide roles
 * and pair frames through OnRequest and OnReply. A held piece is either joined by the next frame
 * from its own side, or released and reported when the other side speaks, when its time-out passes
 * or when the run finishes. Deadline tells the caller how long it may wait before Tick has a
 * time-out to report.
 */
#include "protocol_session.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "grl40_session.h"
#include "modbus_session.h"

namespace linemon {

const char* RoleName(Role role) {
    switch (role) {
        case Role::Request:
            return "request";
        case Role::Reply:
            return "reply";
        case Role::Unknown:
            return "frame";
    }
    return "?";
}

ProtocolSession::ProtocolSession(const linecodec::LineFormat& format, int64_t replyTimeoutUs,
                                 Sink sink)
    : silenceUs_(linecodec::FrameSilenceUs(format)),
      replyTimeoutUs_(replyTimeoutUs),
      sink_(std::move(sink)) {}

void ProtocolSession::Tick(int64_t nowUs) {
    // The held piece is released before the request is given up, so OnReply sees the pending
    // request before it is reported as unanswered.
    const bool timedOut = pending_ && nowUs - pending_->endUs > replyTimeoutUs_;
    // A held piece also goes once its last byte is older than the reply time-out, even when no
    // request is pending.
    if (held_ && (timedOut || nowUs - held_->piece.LastUs() > replyTimeoutUs_)) ReleaseHeld();
    if (timedOut) GiveUpPending(nowUs, "time-out");
}

void ProtocolSession::Hold(RawFrame piece, Role role, int64_t gapUs) {
    held_ = HeldPiece{std::move(piece), role, gapUs};
}

std::optional<ProtocolSession::HeldPiece> ProtocolSession::JoinHeld(const RawFrame& frame) {
    // A frame from the other side means the held piece will not continue, so it is reported before
    // the caller handles frame.
    if (!held_ || held_->piece.source != frame.source) {
        ReleaseHeld();
        return std::nullopt;
    }
    HeldPiece joined = std::move(*held_);
    held_.reset();
    // Keeps the longest gap: a piece with an inner gap of 2 ms, joined by a frame that starts 5 ms
    // after its last byte, carries 5 ms.
    joined.gapUs = std::max(joined.gapUs, frame.FirstUs() - joined.piece.LastUs());
    joined.piece.bytes.insert(joined.piece.bytes.end(), frame.bytes.begin(), frame.bytes.end());
    joined.piece.byteUs.insert(joined.piece.byteUs.end(), frame.byteUs.begin(), frame.byteUs.end());
    return joined;
}

void ProtocolSession::ReleaseHeld() {
    if (!held_) return;
    const HeldPiece held = std::move(*held_);
    held_.reset();
    Report(held.piece, held.role, held.gapUs);
}

void ProtocolSession::Report(const RawFrame& piece, Role role, int64_t innerGapUs) {
    if (role == Role::Request) {
        OnRequest(piece, innerGapUs);
    } else {
        OnReply(piece, innerGapUs);
    }
}

int64_t ProtocolSession::Deadline() const {
    // One microsecond past the time-out, because Tick gives up only when the wait strictly exceeds
    // it.
    return pending_ ? pending_->endUs + replyTimeoutUs_ + 1 : INT64_MAX;
}

void ProtocolSession::NoteTiming(LineEvent& event) {
    if (lineFreeUs_) {
        // Measured from the end of the previous frame noted here to this frame's start; the first
        // frame gets no silence.
        event.silenceUs = event.us - *lineFreeUs_;
        event.shortSilence = *event.silenceUs < static_cast<int64_t>(silenceUs_);
    }
    lineFreeUs_ = event.endUs;
}

void ProtocolSession::NoteInnerGap(LineEvent& event, int64_t gapUs, uint32_t silenceUs) {
    // Gaps shorter than the frame-ending silence are ordinary and not noted.
    if (gapUs < static_cast<int64_t>(silenceUs)) return;
    // Tenths of a millisecond come from integer division: 12345 µs gives "12.3".
    const std::string gap = "a gap of " + std::to_string(gapUs / 1000) + "." +
                            std::to_string(gapUs / 100 % 10) + " ms inside the frame";
    event.problem = event.problem.empty() ? gap : event.problem + "; " + gap;
}

void ProtocolSession::GiveUpPending(int64_t nowUs, const char* why) {
    if (!pending_) return;
    LineEvent event;
    event.kind = LineEvent::Kind::NoReply;
    event.us = event.endUs = nowUs;
    event.role = Role::Request;
    event.slave = pending_->slave;
    event.function = pending_->function;
    const int64_t waitedUs = nowUs - pending_->endUs;
    event.text = std::string("no reply (") + why + ", " + std::to_string(waitedUs / 1000) + "." +
                 std::to_string(waitedUs / 100 % 10) + " ms after the request)";
    // Counted before pending_ is reset, since the slave and function come from it.
    ++statistics_.Row(pending_->slave, pending_->function).noReply;
    pending_.reset();
    Emit(event);
}

bool ParseProtocol(const std::string& text, Protocol* protocol) {
    if (text == "modbus") {
        *protocol = Protocol::Modbus;
    } else if (text == "grl40") {
        *protocol = Protocol::Grl40;
    } else {
        return false;
    }
    return true;
}

std::unique_ptr<ProtocolSession> MakeSession(Protocol protocol, const linecodec::LineFormat& format,
                                             int64_t replyTimeoutUs, ProtocolSession::Sink sink) {
    if (protocol == Protocol::Grl40) {
        return std::make_unique<Grl40Session>(format, replyTimeoutUs, std::move(sink));
    }
    // Any protocol other than Grl40 gets the Modbus session.
    return std::make_unique<ModbusSession>(format, replyTimeoutUs, std::move(sink));
}

}  // namespace linemon
