/*
 * Names byte sources and cuts parts out of a RawFrame, keeping each byte's read time with it.
 */
#include "line_bytes.h"

namespace linemon {

const char* SourceName(Source source) {
    switch (source) {
        case Source::Master:
            return "master";
        case Source::Device:
            return "device";
        case Source::Line:
            return "line";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

RawFrame RawFrame::Part(size_t from, size_t count) const {
    RawFrame part;
    part.source = source;
    if (from >= bytes.size()) return part;
    // The count is clamped to the bytes left: a 5-byte frame gives one byte for Part(4, 2). A
    // start at or past the end gives an empty part.
    if (count > bytes.size() - from) count = bytes.size() - from;
    const auto begin = static_cast<std::ptrdiff_t>(from);
    const auto end = static_cast<std::ptrdiff_t>(from + count);
    part.bytes.assign(bytes.begin() + begin, bytes.begin() + end);
    part.byteUs.assign(byteUs.begin() + begin, byteUs.begin() + end);
    return part;
}

}  // namespace linemon
