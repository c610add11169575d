// Bytes as the monitor reads them: who sent them (known in relay mode, not
// on a port that only listens) and when they were read (microseconds of the
// monotonic clock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace linemon {

enum class Source {
    Master,  // the driver's side of a relay (requests)
    Device,  // the device's side of a relay (replies)
    Line,    // a port that only listens: both directions on one wire
};

const char* SourceName(Source source);  // "master", "device", "line"

// What one read gave.
struct Chunk {
    Source source = Source::Line;
    int64_t us = 0;
    std::vector<uint8_t> bytes;
};

// Bytes that belong together on the line: one source, no silence of the
// frame-ending length between them. Each byte keeps the time it was read.
struct RawFrame {
    Source source = Source::Line;
    std::vector<uint8_t> bytes;
    std::vector<int64_t> byteUs;

    int64_t FirstUs() const { return byteUs.empty() ? 0 : byteUs.front(); }
    int64_t LastUs() const { return byteUs.empty() ? 0 : byteUs.back(); }
    // Bytes [from, from + count) as a frame of their own.
    RawFrame Part(size_t from, size_t count) const;
};

}  // namespace linemon
