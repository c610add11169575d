/*
 * A fixed ring of entries: once full, Add overwrites the oldest slot at next_, and Entry counts
 * back size_ slots from next_ to find the oldest.
 */
#include "call_log.h"

namespace applicomsim {

void CallLog::Enable(bool on) {
    enabled_ = on;
    if (on) entries_.resize(APPLICOM_SIM_LOG_CAPACITY);
}

void CallLog::Add(const ApplicomSimCall& call) {
    if (!enabled_) return;
    entries_[next_] = call;
    next_ = (next_ + 1) % APPLICOM_SIM_LOG_CAPACITY;
    if (size_ < APPLICOM_SIM_LOG_CAPACITY) ++size_;
}

bool CallLog::Entry(uint32_t index, ApplicomSimCall* call) const {
    if (index >= size_) return false;
    // Example: when full, with next_ at 5, the oldest entry is slot 5.
    const uint32_t oldest = (next_ + APPLICOM_SIM_LOG_CAPACITY - size_) % APPLICOM_SIM_LOG_CAPACITY;
    *call = entries_[(oldest + index) % APPLICOM_SIM_LOG_CAPACITY];
    return true;
}

}  // namespace applicomsim
