// The GRL40 box's line: two bytes of outputs from the PC, two bytes of inputs
// back. In relay mode the side tells which is which; on a port that only
// listens, two bytes after a request are its reply. A lone byte followed by a
// silence is held back until the next byte from the same side (the driver
// hands its two bytes over one at a time), as the Modbus session does.
#pragma once

#include <optional>

#include "protocol_session.h"

namespace linemon {

class Grl40Session : public ProtocolSession {
public:
    using ProtocolSession::ProtocolSession;
    void OnFrame(const RawFrame& frame) override;

private:
    void OnRequest(const RawFrame& piece, int64_t innerGapUs) override;
    void OnReply(const RawFrame& piece, int64_t innerGapUs) override;
};

}  // namespace linemon
