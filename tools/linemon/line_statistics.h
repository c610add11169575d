// Counts per slave and function: requests, replies, requests left without a
// reply, CRC errors, exception replies, other faults, and response times.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace linemon {

struct ExchangeCounts {
    uint64_t requests = 0;
    uint64_t replies = 0;
    uint64_t noReply = 0;
    uint64_t crcErrors = 0;
    uint64_t exceptions = 0;
    uint64_t other = 0;  // replies from another slave, malformed or unexpected frames
    uint64_t timedReplies = 0;
    int64_t totalResponseUs = 0;
    int64_t worstResponseUs = 0;

    int64_t MeanResponseUs() const {
        return timedReplies == 0 ? 0 : totalResponseUs / static_cast<int64_t>(timedReplies);
    }
};

class LineStatistics {
public:
    using Key = std::pair<int, int>;  // slave (-1: none), function (-1: none)

    ExchangeCounts& Row(int slave, int function) { return rows_[{slave, function}]; }
    void AddResponse(int slave, int function, int64_t us);
    const std::map<Key, ExchangeCounts>& Rows() const { return rows_; }
    ExchangeCounts Total() const;

private:
    std::map<Key, ExchangeCounts> rows_;
};

}  // namespace linemon
