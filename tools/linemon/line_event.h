// What the monitor reports: a decoded frame, or a request left without reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "line_bytes.h"

namespace linemon {

enum class Role { Request, Reply, Unknown };
const char* RoleName(Role role);  // "request", "reply", "frame"

struct LineEvent {
    enum class Kind { Frame, NoReply };
    Kind kind = Kind::Frame;
    int64_t us = 0;     // first byte; for NoReply the moment it was decided
    int64_t endUs = 0;  // last byte
    Source source = Source::Line;
    Role role = Role::Unknown;
    std::vector<uint8_t> bytes;
    std::string text;  // what the frame does
    std::string crc;   // "ok", "bad", or empty for a protocol without one
    // Time from the end of the previous frame on the line to this frame's
    // first byte (none for the first frame), and whether it is shorter than
    // the frame-ending silence.
    std::optional<int64_t> silenceUs;
    bool shortSilence = false;
    // For a reply: time from the end of its request to its first byte.
    std::optional<int64_t> responseUs;
    int slave = -1;  // -1: the protocol has no slave numbers
    int function = -1;
    int exceptionCode = -1;
    std::string problem;  // what is wrong beside the CRC, e.g. another slave answered
};

}  // namespace linemon
