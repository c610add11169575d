// The log of calls: a ring of the last APPLICOM_SIM_LOG_CAPACITY entries,
// allocated when logging is switched on.
#pragma once

#include <cstdint>
#include <vector>

#include "applicom.h"

namespace applicomsim {

class CallLog {
public:
    void Enable(bool on);
    bool enabled() const { return enabled_; }
    void Add(const ApplicomSimCall& call);
    uint32_t size() const { return size_; }
    // index 0 is the oldest entry kept.
    bool Entry(uint32_t index, ApplicomSimCall* call) const;
    void Clear() { size_ = next_ = 0; }

private:
    std::vector<ApplicomSimCall> entries_;
    bool enabled_ = false;
    uint32_t size_ = 0;
    uint32_t next_ = 0;
};

}  // namespace applicomsim
