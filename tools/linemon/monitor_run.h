// One run of the monitor: chunks from the tap through the splitter and the
// protocol's session to the printer, statistics on request, at intervals and
// at the end.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "line_statistics.h"
#include "line_tap.h"
#include "line_timing.h"
#include "protocol_session.h"

namespace linemon {

struct MonitorOptions {
    Protocol protocol = Protocol::Modbus;
    linecodec::LineFormat format;
    int64_t replyTimeoutUs = 1'000'000;
    bool json = false;
    bool framesShown = true;        // false: statistics only
    int64_t statisticsEveryUs = 0;  // 0: only on request and at the end
    int64_t durationUs = 0;         // 0: until stopped
};

struct MonitorControl {
    std::atomic<bool> stop{false};
    std::atomic<bool> statisticsWanted{false};
};

struct MonitorResult {
    LineStatistics statistics;
    RelayFigures relay;
    std::string endedBy;  // "stopped", "duration", or why the tap ended
};

MonitorResult RunMonitor(LineTap& tap, const MonitorOptions& options, MonitorControl& control,
                         std::FILE* out);

}  // namespace linemon
