// Cuts the bytes of a line into frames: a frame ends where the line falls
// silent for the frame-ending silence (3.5 characters at the line's rate) or
// where the other side starts sending (relay mode). Protocol decoders may cut
// a frame further where their lengths say two frames ran together.
#pragma once

#include <cstdint>
#include <functional>

#include "line_bytes.h"

namespace linemon {

class FrameSplitter {
public:
    using Output = std::function<void(RawFrame&&)>;

    FrameSplitter(uint32_t silenceUs, Output output);

    // Chunks in the order they were read.
    void Add(const Chunk& chunk);
    // Ends the frame under way once the silence after it has passed.
    void Tick(int64_t nowUs);
    // Ends the frame under way now (end of the run).
    void Flush();
    // When Tick will end the frame under way; INT64_MAX when there is none.
    int64_t Deadline() const;

private:
    uint32_t silenceUs_;
    Output output_;
    RawFrame current_;
};

}  // namespace linemon
