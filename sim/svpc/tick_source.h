// Where a simulated card reads its time: milliseconds, unsigned 32-bit,
// compared as unsigned differences so that the counter's wrap is harmless.
//
// PlatformTicks is the system's tick counter (the default). SimulatedClock is
// one clock that a test shares between the card and the driver under test:
// the card only looks at it, while the driver's tick reads (ReadTick) and
// sleeps (Sleep) move it on. A driver that busy-polls the card and checks the
// time after each poll therefore reaches its time limit after a known number
// of polls, at no real cost in time.
#pragma once

#include <atomic>
#include <cstdint>

namespace svpc {

class TickSource {
public:
    virtual ~TickSource() = default;
    virtual uint32_t NowMs() = 0;
};

class PlatformTicks final : public TickSource {
public:
    uint32_t NowMs() override;
};

class SimulatedClock final : public TickSource {
public:
    explicit SimulatedClock(uint32_t startMs = 0) : now_(startMs) {}

    // The card's view: the time as it stands, never moved by a look.
    uint32_t NowMs() override { return now_.load(); }

    // The driver's tick read: moves the clock on by the step set with
    // SetAdvancePerRead (0 at first), then returns the new time.
    uint32_t ReadTick();
    // The driver's sleep: the clock moves on by the time slept.
    void Sleep(uint32_t milliseconds) { Advance(milliseconds); }

    void Advance(uint32_t milliseconds) { now_.fetch_add(milliseconds); }
    void Set(uint32_t milliseconds) { now_.store(milliseconds); }
    void SetAdvancePerRead(uint32_t milliseconds) { advancePerRead_.store(milliseconds); }
    uint64_t TickReads() const { return tickReads_.load(); }

private:
    std::atomic<uint32_t> now_;
    std::atomic<uint32_t> advancePerRead_{0};
    std::atomic<uint64_t> tickReads_{0};
};

}  // namespace svpc
