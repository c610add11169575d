/*
 * Collects chunks into the frame under way and hands each finished frame to the output callback. A
 * frame ends when the source changes, when a chunk arrives at least the silence after the last
 * byte, when Tick finds that silence has passed, or on Flush. Deadline tells the caller when to
 * call Tick.
 */
#include "frame_splitter.h"

#include <climits>
#include <utility>

namespace linemon {

FrameSplitter::FrameSplitter(uint32_t silenceUs, Output output)
    : silenceUs_(silenceUs), output_(std::move(output)) {}

void FrameSplitter::Add(const Chunk& chunk) {
    if (chunk.bytes.empty()) return;
    if (!current_.bytes.empty() &&
        (chunk.source != current_.source || chunk.us - current_.LastUs() >= silenceUs_)) {
        Flush();
    }
    current_.source = chunk.source;
    current_.bytes.insert(current_.bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
    // Each byte of a chunk gets the chunk's read time.
    current_.byteUs.insert(current_.byteUs.end(), chunk.bytes.size(), chunk.us);
}

void FrameSplitter::Tick(int64_t nowUs) {
    if (!current_.bytes.empty() && nowUs - current_.LastUs() >= silenceUs_) Flush();
}

void FrameSplitter::Flush() {
    if (current_.bytes.empty()) return;
    RawFrame frame = std::move(current_);
    // current_ is emptied before the callback runs, so a chunk added from inside it starts a new
    // frame.
    current_ = RawFrame{};
    output_(std::move(frame));
}

int64_t FrameSplitter::Deadline() const {
    return current_.bytes.empty() ? INT64_MAX : current_.LastUs() + silenceUs_;
}

}  // namespace linemon
