// The GRL40 box's line: two bytes of outputs from the PC, two bytes of inputs
// back. In relay mode the side tells which is which; on a port that only
// listens, two bytes after a request are its reply.
#pragma once

#include "protocol_session.h"

namespace linemon {

class Grl40Session : public ProtocolSession {
public:
    using ProtocolSession::ProtocolSession;
    void OnFrame(const RawFrame& frame) override;

private:
    void OnRequest(const RawFrame& piece);
    void OnReply(const RawFrame& piece);
};

}  // namespace linemon
