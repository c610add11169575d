// A protocol's reading of a line: it takes the frames the splitter cut,
// decides which are requests and which replies, pairs them, reports each as
// a LineEvent and keeps the statistics. One implementation per protocol.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "line_bytes.h"
#include "line_event.h"
#include "line_statistics.h"
#include "line_timing.h"

namespace linemon {

class ProtocolSession {
public:
    using Sink = std::function<void(const LineEvent&)>;

    ProtocolSession(const linecodec::LineFormat& format, int64_t replyTimeoutUs, Sink sink);
    virtual ~ProtocolSession() = default;

    virtual void OnFrame(const RawFrame& frame) = 0;
    // A request whose reply has not begun within the time-out is reported.
    void Tick(int64_t nowUs);
    // The end of the run: whatever is held back is reported.
    void Finish() { ReleaseHeld(); }
    // The earliest moment Tick has something to report; INT64_MAX for none.
    int64_t Deadline() const;

    const LineStatistics& Statistics() const { return statistics_; }
    uint32_t SilenceUs() const { return silenceUs_; }

protected:
    // A frame's last piece cut short by a silence, held back until the rest
    // comes from the same side (before anything else, and within the reply
    // time-out), with its role and the longest gap inside it so far.
    struct HeldPiece {
        RawFrame piece;
        Role role = Role::Unknown;
        int64_t gapUs = 0;
    };

    void Hold(RawFrame piece, Role role, int64_t gapUs);
    // frame joined to the piece held back from its side, with that piece's
    // role and the longest gap inside; nothing when no piece is held back
    // from frame's side (a piece held from the other side is reported first).
    std::optional<HeldPiece> JoinHeld(const RawFrame& frame);
    void ReleaseHeld();
    void Report(const RawFrame& piece, Role role, int64_t innerGapUs);
    virtual void OnRequest(const RawFrame& piece, int64_t innerGapUs) = 0;
    virtual void OnReply(const RawFrame& piece, int64_t innerGapUs) = 0;

    struct Pending {
        int slave = -1;
        int function = -1;
        int64_t endUs = 0;  // last byte of the request
    };

    // Fills the silence before a frame and remembers its end.
    void NoteTiming(LineEvent& event);
    void Emit(const LineEvent& event) { sink_(event); }
    // A frame joined across a silence of the frame-ending length says so in
    // its problem text.
    static void NoteInnerGap(LineEvent& event, int64_t gapUs, uint32_t silenceUs);
    // Reports the pending request as left without a reply, at nowUs.
    void GiveUpPending(int64_t nowUs, const char* why);

    LineStatistics statistics_;
    std::optional<Pending> pending_;
    int64_t replyTimeoutUs() const { return replyTimeoutUs_; }

private:
    uint32_t silenceUs_;
    int64_t replyTimeoutUs_;
    Sink sink_;
    std::optional<int64_t> lineFreeUs_;  // end of the last frame
    std::optional<HeldPiece> held_;
};

enum class Protocol { Modbus, Grl40 };
bool ParseProtocol(const std::string& text, Protocol* protocol);

std::unique_ptr<ProtocolSession> MakeSession(Protocol protocol, const linecodec::LineFormat& format,
                                             int64_t replyTimeoutUs, ProtocolSession::Sink sink);

}  // namespace linemon
