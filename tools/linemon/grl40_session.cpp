/*
 * Turns raw frames from the GRL40 line into request and reply events. OnFrame first joins any lone
 * byte held from before. It then cuts the frame into pieces of kGrl40FrameLength bytes and reports
 * each with a role, holding back a short tail for the next frame. OnRequest records a pending
 * exchange, which OnReply times and clears. Both count into the one statistics row.
 */
#include "grl40_session.h"

#include "grl40_frame.h"

namespace linemon {
namespace {

// The box has no slave numbers and one kind of exchange: one row.
constexpr int kNoSlave = -1;
constexpr int kExchange = -1;

LineEvent FrameEvent(const RawFrame& piece, Role role) {
    LineEvent event;
    event.us = piece.FirstUs();
    event.endUs = piece.LastUs();
    event.source = piece.source;
    event.role = role;
    event.bytes = piece.bytes;
    const linecodec::Grl40Frame f = linecodec::DecodeGrl40(piece.bytes.data(), piece.bytes.size());
    event.text = linecodec::DescribeGrl40(f, role == Role::Request);
    return event;
}

}  // namespace

void Grl40Session::OnFrame(const RawFrame& incoming) {
    RawFrame frame = incoming;
    int64_t gapUs = 0;
    bool request;
    if (std::optional<HeldPiece> joined = JoinHeld(incoming)) {
        frame = std::move(joined->piece);
        request = joined->role == Role::Request;
        gapUs = joined->gapUs;
    } else {
        // Without a held byte, a relay side gives the role. On a port that only listens, a frame
        // is a request unless a request is already pending.
        request = frame.source == Source::Master || (frame.source == Source::Line && !pending_);
    }
    for (size_t at = 0; at < frame.bytes.size(); at += linecodec::kGrl40FrameLength) {
        RawFrame piece = frame.Part(at, linecodec::kGrl40FrameLength);
        // On a listen-only line each later piece is judged again, because pending_ can change
        // while the previous piece is reported.
        if (at > 0 && frame.source == Source::Line) request = !pending_;
        const Role role = request ? Role::Request : Role::Reply;
        if (piece.bytes.size() < linecodec::kGrl40FrameLength) {
            // Only the last piece can be short, so holding it ends the frame.
            Hold(std::move(piece), role, gapUs);
            return;
        }
        Report(piece, role, gapUs);
        // The gap belongs to the first piece alone.
        gapUs = 0;
    }
}

void Grl40Session::OnRequest(const RawFrame& piece, int64_t innerGapUs) {
    // A request still waiting is given up once a new request starts.
    GiveUpPending(piece.FirstUs(), "the next request came first");
    LineEvent event = FrameEvent(piece, Role::Request);
    ExchangeCounts& row = statistics_.Row(kNoSlave, kExchange);
    ++row.requests;
    const linecodec::Grl40Frame f = linecodec::DecodeGrl40(piece.bytes.data(), piece.bytes.size());
    if (!f.complete) {
        ++row.other;
        event.problem = "one byte of two";
    } else {
        if (f.highBitSet) {
            ++row.other;
            event.problem = "bit 7 of the second byte set";
        }
        // Only a complete request waits for a reply, and the response time is measured from its
        // last byte.
        pending_ = Pending{kNoSlave, kExchange, piece.LastUs()};
    }
    NoteInnerGap(event, innerGapUs, SilenceUs());
    NoteTiming(event);
    Emit(event);
}

void Grl40Session::OnReply(const RawFrame& piece, int64_t innerGapUs) {
    LineEvent event = FrameEvent(piece, Role::Reply);
    ExchangeCounts& row = statistics_.Row(kNoSlave, kExchange);
    const linecodec::Grl40Frame f = linecodec::DecodeGrl40(piece.bytes.data(), piece.bytes.size());
    if (!pending_) {
        ++row.other;
        event.problem = "a reply without a request";
    } else {
        // The response time runs from the request's last byte to the reply's first byte. It is
        // recorded even when the reply is incomplete.
        event.responseUs = piece.FirstUs() - pending_->endUs;
        statistics_.AddResponse(kNoSlave, kExchange, *event.responseUs);
        pending_.reset();
        if (f.complete) {
            ++row.replies;
        } else {
            ++row.other;
            event.problem = "one byte of two (the driver waits 500 ms for the second)";
        }
    }
    NoteInnerGap(event, innerGapUs, SilenceUs());
    NoteTiming(event);
    Emit(event);
}

}  // namespace linemon
