/*
 * Moves a command through Busy, Taken and Idle: Begin opens the busy wait, register reads count
 * polls, and Advance ends each wait once both its milliseconds and its polls are met. Each step is
 * dated from its wait's start.
 */
#include "command_handshake.h"

#include <algorithm>

namespace svpc {

void CommandHandshake::Wait::Open(uint32_t at, uint32_t neededPolls) {
    start = at;
    polls = 0;
    pollsMet = neededPolls == 0;
    pollsMetAt = 0;
}

void CommandHandshake::Wait::Poll(uint32_t now, uint32_t neededPolls) {
    ++polls;
    if (!pollsMet && polls >= neededPolls) {
        pollsMet = true;
        pollsMetAt = now - start;
    }
}

bool CommandHandshake::Wait::Ends(uint32_t ms, uint32_t now, uint32_t* endOffset) const {
    if (!pollsMet) return false;
    // The wait ends at the later of the millisecond minimum and the last needed poll. With busyMs
    // 5 and the last poll at offset 8, it ends at 8; with that poll at 2, it ends at 5.
    const uint32_t offset = std::max(ms, pollsMetAt);
    if (now - start < offset) return false;
    *endOffset = offset;
    return true;
}

void CommandHandshake::Begin(uint8_t code, uint32_t now, Stall stall) {
    phase_ = Phase::Busy;
    code_ = code;
    stall_ = stall;
    busy_.Open(now, timings_.busyPolls);
}

bool CommandHandshake::Advance(uint32_t now, uint32_t* completedAt) {
    uint32_t offset = 0;
    if (phase_ == Phase::Busy && stall_ != Stall::NeverTaken &&
        busy_.Ends(timings_.busyMs, now, &offset)) {
        phase_ = Phase::Taken;
        // Starts when the busy wait ended, not at now, so one late Advance can pass both phases
        // when no ready polls are needed. For example, busy ending at 10, readyMs 4 and now 20
        // completes at 14.
        running_.Open(busy_.start + offset, timings_.readyPolls);
    }
    if (phase_ == Phase::Taken && stall_ != Stall::NeverCompleted &&
        running_.Ends(timings_.readyMs, now, &offset)) {
        phase_ = Phase::Idle;
        *completedAt = running_.start + offset;
        return true;
    }
    return false;
}

uint8_t CommandHandshake::CommandRegister(uint32_t now, bool countPoll) {
    if (phase_ != Phase::Busy) return 0;
    if (countPoll) busy_.Poll(now, timings_.busyPolls);
    return code_;
}

uint8_t CommandHandshake::ReadyRegister(uint32_t now, bool countPoll) {
    if (phase_ == Phase::Idle) return 0xFF;
    if (phase_ == Phase::Taken && countPoll) running_.Poll(now, timings_.readyPolls);
    return 0x00;
}

}  // namespace svpc
