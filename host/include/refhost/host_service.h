// HostService, the host's service function: codes 0 to 3 move bytes to and
// from the interface card (a CardBus), code 6 runs a driver function on an
// instance. Any other code returns -1.
//
// Like the bit functions it has no context argument: it reaches the services
// made current for the DriverEntry call in progress.
#pragma once

#include <array>
#include <cstdint>

#include "framework/host_abi.h"
#include "refhost/card_bus.h"
#include "refhost/fault_log.h"

namespace refhost {

class HostServices {
public:
    // A block transfer longer than this is refused as a driver fault.
    static constexpr uintptr_t kMaxBlock = 0x10000;

    HostServices(CardBus& bus, FaultLog& faults) : bus_(&bus), faults_(faults) {}
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    void SetBus(CardBus& bus) { bus_ = &bus; }
    CardBus& Bus() const { return *bus_; }

    int32_t Call(uint32_t code, uintptr_t a, uintptr_t b, uintptr_t c);
    // Calls seen with each code 0..7; index 8 counts every other code.
    uint64_t CallCount(uint32_t code) const { return counts_[code < 8 ? code : 8]; }

    static HostServices* Current();
    class ScopedCurrent {
    public:
        explicit ScopedCurrent(HostServices* services);
        ~ScopedCurrent();
        ScopedCurrent(const ScopedCurrent&) = delete;
        ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    private:
        HostServices* previous_;
    };
    static uint64_t OrphanCalls();

    // The function handed to drivers in HostContext.
    static int32_t TV_CDECL Entry(uint32_t code, uintptr_t a, uintptr_t b, uintptr_t c);

private:
    int32_t Refuse(uint32_t code, const char* why);

    CardBus* bus_;
    FaultLog& faults_;
    std::array<uint64_t, 9> counts_{};
};

}  // namespace refhost
