/*
 * Counts faults by kind under a lock and keeps a bounded list of their messages for the host to
 * take. Faults over the limit still count, and TakePending gives them a closing summary line.
 */
#include "refhost/fault_log.h"

#include <utility>

namespace refhost {

const char* FaultKindName(FaultKind kind) {
    switch (kind) {
        case FaultKind::Bit:
            return "bit";
        case FaultKind::Service:
            return "service";
        case FaultKind::Guard:
            return "guard";
        case FaultKind::Table:
            return "table";
        case FaultKind::Orphan:
            return "orphan";
    }
    return "fault";
}

void FaultLog::Add(FaultKind kind, std::string message) {
    Lock lock(busy_);
    ++counts_[static_cast<size_t>(kind)];
    // The counts always grow; past kPendingLimit a message is dropped and only counted in
    // dropped_.
    if (pending_.size() < kPendingLimit) {
        pending_.push_back({kind, std::move(message)});
    } else {
        ++dropped_;
    }
}

uint64_t FaultLog::Count(FaultKind kind) const {
    Lock lock(busy_);
    return counts_[static_cast<size_t>(kind)];
}

uint64_t FaultLog::Total() const {
    Lock lock(busy_);
    uint64_t total = 0;
    for (uint64_t count : counts_) total += count;
    return total;
}

std::vector<Fault> FaultLog::TakePending() {
    Lock lock(busy_);
    std::vector<Fault> taken;
    // The swap hands over the list and leaves it empty for new faults, all under one lock.
    taken.swap(pending_);
    if (dropped_ != 0) {
        // The dropped total becomes one final entry, carrying the kind of the last listed fault,
        // and then restarts from 0.
        taken.push_back(
            {taken.back().kind, "... and " + std::to_string(dropped_) + " more faults not listed"});
        dropped_ = 0;
    }
    return taken;
}

void FaultLog::Clear() {
    Lock lock(busy_);
    counts_ = {};
    pending_.clear();
    dropped_ = 0;
}

}  // namespace refhost
