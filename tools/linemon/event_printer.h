// The monitor's output: one line per frame or missing reply, and the
// statistics table; for people, or one JSON object per line (--json).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "line_event.h"
#include "line_statistics.h"

namespace linemon {

class EventPrinter {
public:
    // Times are printed in seconds from originUs.
    EventPrinter(std::FILE* out, bool json, int64_t originUs);

    void Print(const LineEvent& event);
    void PrintStatistics(const LineStatistics& statistics, int64_t nowUs);
    // A line of its own: "# text", or {"event":"<kind>","text":...}.
    void PrintNote(const char* kind, const std::string& text);

    // The line for people, without its end (tests read it).
    static std::string FrameLine(const LineEvent& event, int64_t originUs);

private:
    std::FILE* out_;
    bool json_;
    int64_t originUs_;
};

// "12.3 ms", "850 us"
std::string FormatDuration(int64_t us);
// A JSON string literal with its quotes.
std::string JsonString(const std::string& text);

}  // namespace linemon
