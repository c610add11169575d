// The card's command mailbox over time. A code written to the command register
// is first "busy" (the register reads the code), then "taken" (the register
// reads 0, so the card is free to be written again, but the ready register
// still reads 0 while the command runs), then "completed" (the ready register
// reads 0xFF and the command's effect is in place). Each of the two waits lasts
// at least a number of milliseconds of the card's clock and at least a number
// of polls, whichever ends later: reads of the command register for the first
// wait, of the ready register for the second (the reads of the driver's ready
// wait). A command may be marked to stall: never taken (the command register
// keeps reading its code) or taken and never completed.
//
// A wait that counts polls moves on only when its register is read: a command
// that nobody waits for (the driver sends 0x04 and 0x08 without waiting) then
// completes during the next command's ready wait. Use milliseconds for delays
// that must pass on their own.
//
// Not locked: the card that owns it is.
#pragma once

#include <cstdint>

namespace svpc {

struct HandshakeTimings {
    // All 0: a card that takes and completes every command at once.
    uint32_t busyMs = 0;      // command register non-zero at least this long after the write
    uint32_t busyPolls = 0;   // ... and on the first this many reads of it
    uint32_t readyMs = 0;     // ready register 0 at least this long after the command was taken
    uint32_t readyPolls = 0;  // ... and on the first this many reads of it
};

class CommandHandshake {
public:
    enum class Stall { None, NeverTaken, NeverCompleted };

    void SetTimings(const HandshakeTimings& timings) { timings_ = timings; }
    const HandshakeTimings& Timings() const { return timings_; }

    // True when no command is pending: the previous one has completed.
    bool Idle() const { return phase_ == Phase::Idle; }
    uint8_t Code() const { return code_; }
    // The pending command has reached the stall it was marked with.
    bool Hung() const {
        return (phase_ == Phase::Busy && stall_ == Stall::NeverTaken) ||
               (phase_ == Phase::Taken && stall_ == Stall::NeverCompleted);
    }

    // A code written at `now`. The caller checks Idle() first.
    void Begin(uint8_t code, uint32_t now, Stall stall);
    // Moves the pending command on to `now`. Returns true once, when it has
    // completed, with the time at which it did in *completedAt.
    bool Advance(uint32_t now, uint32_t* completedAt);

    // What the registers read; a read counts as a poll only when countPoll is
    // set and the register shows the command unfinished.
    uint8_t CommandRegister(uint32_t now, bool countPoll);
    uint8_t ReadyRegister(uint32_t now, bool countPoll);

    void Reset() { phase_ = Phase::Idle; }

private:
    enum class Phase { Idle, Busy, Taken };

    // A wait that ends once `ms` have passed since `start` and `polls` polls
    // were counted; pollsMetAt is the offset from start of the last one needed.
    struct Wait {
        uint32_t start = 0;
        uint32_t polls = 0;
        bool pollsMet = false;
        uint32_t pollsMetAt = 0;

        void Open(uint32_t at, uint32_t neededPolls);
        void Poll(uint32_t now, uint32_t neededPolls);
        // The offset from start at which the wait ends, once known.
        bool Ends(uint32_t ms, uint32_t now, uint32_t* endOffset) const;
    };

    HandshakeTimings timings_;
    Phase phase_ = Phase::Idle;
    uint8_t code_ = 0;
    Stall stall_ = Stall::None;
    Wait busy_;
    Wait running_;
};

}  // namespace svpc
