// What a driver did wrong, as the host saw it: bit accesses outside the host's
// bit space, bad service calls, writes outside the records the host lends, and
// instance-table positions that do not match the host's count of uses.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace refhost {

enum class FaultKind : uint8_t {
    Bit,      // a bit function with an index outside the bit space, or a null pointer
    Service,  // a HostService call with an unknown code or a bad argument
    Guard,    // a write outside what the driver may write (guards, host areas, context)
    Table,    // a tableIndex that does not match the host's bookkeeping
    Orphan,   // a host function called while no DriverEntry call was running
};
inline constexpr size_t kFaultKindCount = 5;

const char* FaultKindName(FaultKind kind);

struct Fault {
    FaultKind kind;
    std::string message;
};

// Counts every fault; keeps the messages not yet taken (the oldest ones, up to
// a limit, so that a driver faulting in a loop cannot fill the memory).
// Safe to use from several threads (a driver's own thread may call a host
// function during a call): a spin lock, since faults are rare and short to
// record, and the Windows target's compiler has no std::mutex.
class FaultLog {
public:
    static constexpr size_t kPendingLimit = 64;

    void Add(FaultKind kind, std::string message);
    uint64_t Count(FaultKind kind) const;
    uint64_t Total() const;
    // The messages recorded since the last call, oldest first.
    std::vector<Fault> TakePending();
    void Clear();

private:
    class Lock {
    public:
        explicit Lock(std::atomic_flag& flag) : flag_(flag) {
            while (flag_.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { flag_.clear(std::memory_order_release); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        std::atomic_flag& flag_;
    };

    mutable std::atomic_flag busy_;  // clear at construction (C++20)
    std::array<uint64_t, kFaultKindCount> counts_{};
    std::vector<Fault> pending_;
    uint64_t dropped_ = 0;  // messages not kept since the last TakePending
};

}  // namespace refhost
