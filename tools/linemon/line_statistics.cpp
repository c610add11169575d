/*
 * Keeps exchange counts per (slave, function) pair in a map, creating a row on first use, and sums
 * every row into one total row.
 */
#include "line_statistics.h"

namespace linemon {

void LineStatistics::AddResponse(int slave, int function, int64_t us) {
    ExchangeCounts& row = Row(slave, function);
    ++row.timedReplies;
    row.totalResponseUs += us;
    // The first timed reply always sets the worst time, so the zero start value never stands for a
    // measured time.
    if (row.timedReplies == 1 || us > row.worstResponseUs) row.worstResponseUs = us;
}

ExchangeCounts LineStatistics::Total() const {
    ExchangeCounts total;
    for (const auto& [key, row] : rows_) {
        total.requests += row.requests;
        total.replies += row.replies;
        total.noReply += row.noReply;
        total.crcErrors += row.crcErrors;
        total.exceptions += row.exceptions;
        total.other += row.other;
        total.timedReplies += row.timedReplies;
        total.totalResponseUs += row.totalResponseUs;
        // The total's worst time is the largest worst time of any row, not a sum.
        if (row.worstResponseUs > total.worstResponseUs)
            total.worstResponseUs = row.worstResponseUs;
    }
    return total;
}

}  // namespace linemon
