// Modbus RTU on a line: requests paired with their replies. In relay mode
// the side tells requests from replies; on a port that only listens, a frame
// is the pending request's reply when it comes from that slave (or has the
// reply's form and a right CRC), and a request otherwise. Frames that ran
// together without the silence between them are cut where their lengths and
// CRC say. A frame cut short by a silence is held back until the rest comes
// from the same side (before anything else, and within the reply time-out):
// the two parts are reported as one frame, with the gap inside it named (a
// slave that pauses inside its reply, or a program descheduled between two
// bytes on a loaded machine).
#pragma once

#include <optional>

#include "modbus_frame.h"
#include "protocol_session.h"

namespace linemon {

class ModbusSession : public ProtocolSession {
public:
    using ProtocolSession::ProtocolSession;
    void OnFrame(const RawFrame& frame) override;

private:
    Role RoleOf(Source source, const uint8_t* bytes, size_t length) const;
    // Cuts a frame into pieces; a last piece cut short is held back.
    void Split(const RawFrame& frame, std::optional<Role> role, int64_t innerGapUs);
    void OnRequest(const RawFrame& piece, int64_t innerGapUs) override;
    void OnReply(const RawFrame& piece, int64_t innerGapUs) override;
};

}  // namespace linemon
