/*
 * Drives one monitor run: waits on the tap for chunks, passes them to the frame splitter, and the
 * splitter hands finished frames to the protocol session, whose events reach the printer only when
 * frames are shown. Each wait ends at the earliest of the splitter's and the session's deadlines,
 * the run's end, the next statistics time and a short look-ahead, so silences, time-outs and stop
 * requests are acted on soon after they fall due. After the loop the tap is drained, the last
 * frame flushed and the session finished, and then the final statistics are printed and returned.
 */
#include "monitor_run.h"

#include <algorithm>

#include "event_printer.h"
#include "frame_splitter.h"

namespace linemon {
namespace {

constexpr int64_t kLookUs = 50'000;  // stop requests are seen within this

}  // namespace

MonitorResult RunMonitor(LineTap& tap, const MonitorOptions& options, MonitorControl& control,
                         std::FILE* out) {
    const int64_t startUs = MonotonicUs();
    EventPrinter printer(out, options.json, startUs);
    auto session = MakeSession(options.protocol, options.format, options.replyTimeoutUs,
                               [&](const LineEvent& event) {
                                   if (options.framesShown) printer.Print(event);
                               });
    FrameSplitter splitter(linecodec::FrameSilenceUs(options.format),
                           [&](RawFrame&& frame) { session->OnFrame(frame); });
    MonitorResult result;
    int64_t nextStatisticsUs =
        options.statisticsEveryUs > 0 ? startUs + options.statisticsEveryUs : INT64_MAX;
    const int64_t endUs = options.durationUs > 0 ? startUs + options.durationUs : INT64_MAX;
    for (;;) {
        if (control.stop) {
            result.endedBy = "stopped";
            break;
        }
        int64_t now = MonotonicUs();
        if (now >= endUs) {
            result.endedBy = "duration";
            break;
        }
        // With nothing else due sooner the wait is capped at now plus 50 ms; a session whose reply
        // time-out falls 20 ms from now sets the limit instead.
        const int64_t until = std::min(
            {splitter.Deadline(), session->Deadline(), endUs, nextStatisticsUs, now + kLookUs});
        Chunk chunk;
        const bool got = tap.Next(&chunk, until);
        if (got) splitter.Add(chunk);
        now = MonotonicUs();
        // Both ticks run after every wait, with or without data, because silence alone ends a
        // frame and lets a request time out.
        splitter.Tick(now);
        session->Tick(now);
        // The loop stops on an ended tap only once Next gives nothing, so chunks it still
        // delivered were already added above.
        if (!got && tap.Ended()) {
            result.endedBy = tap.Failure();
            break;
        }
        if (control.statisticsWanted.exchange(false) || now >= nextStatisticsUs) {
            printer.PrintStatistics(session->Statistics(), now);
            // Skips intervals missed during a long pass: every 1 s, next at 3 s and now at 5.2 s
            // gives 4, 5 and then 6 s.
            if (options.statisticsEveryUs > 0) {
                while (nextStatisticsUs <= now) nextStatisticsUs += options.statisticsEveryUs;
            }
        }
    }
    // What the tap still holds, then the frame under way.
    Chunk chunk;
    while (tap.Next(&chunk, 0)) splitter.Add(chunk);
    splitter.Flush();
    session->Finish();
    // Reports a pending request already past its reply time-out, so it is counted in the final
    // statistics.
    session->Tick(MonotonicUs());
    result.statistics = session->Statistics();
    result.relay = tap.Figures();
    printer.PrintStatistics(result.statistics, MonotonicUs());
    return result;
}

}  // namespace linemon
