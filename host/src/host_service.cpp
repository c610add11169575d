/*
 * Serves the driver's HostService callback. Entry forwards to whichever HostServices a
 * ScopedCurrent has installed, or counts an orphan and returns -1. Call counts each code (codes of
 * 8 and above share one counter), then reads or writes card bytes and blocks on the bus, or runs a
 * driver-supplied function on a driver-supplied instance pointer. Bad arguments and unknown codes
 * are logged as Service faults and answered with -1.
 */
#include "refhost/host_service.h"

#include <atomic>
#include <string>

namespace refhost {

namespace {

std::atomic<HostServices*> current{nullptr};
std::atomic<uint64_t> orphanCalls{0};

// Card addresses are 32-bit, so the pointer-sized argument is truncated.
uint32_t Address(uintptr_t a) { return static_cast<uint32_t>(a); }
uint8_t* Bytes(uintptr_t pointer) { return reinterpret_cast<uint8_t*>(pointer); }

}  // namespace

int32_t HostServices::Refuse(uint32_t code, const char* why) {
    faults_.Add(FaultKind::Service, "HostService(" + std::to_string(code) + "): " + why);
    return -1;
}

int32_t HostServices::Call(uint32_t code, uintptr_t a, uintptr_t b, uintptr_t c) {
    ++counts_[code < 8 ? code : 8];
    switch (code) {
        case framework::ReadCardByte:
            if (b == 0) return Refuse(code, "null byte pointer");
            *Bytes(b) = bus_->ReadByte(Address(a));
            return 0;
        case framework::WriteCardByte:
            if (b == 0) return Refuse(code, "null byte pointer");
            bus_->WriteByte(Address(a), *Bytes(b));
            return 0;
        case framework::ReadCardBlock:
        case framework::WriteCardBlock:
            // A zero-length block may come with a null buffer; any non-zero length needs one.
            if (c > kMaxBlock) return Refuse(code, "block longer than 64 KiB");
            if (c != 0 && b == 0) return Refuse(code, "null buffer");
            if (code == framework::ReadCardBlock) {
                bus_->ReadBlock(Address(a), Bytes(b), static_cast<uint32_t>(c));
            } else {
                bus_->WriteBlock(Address(a), Bytes(b), static_cast<uint32_t>(c));
            }
            return 0;
        case framework::RunInstanceFunction: {
            if (a == 0) return Refuse(code, "null function");
            const auto function = reinterpret_cast<framework::InstanceServiceFn>(a);
            return function(reinterpret_cast<framework::DriverInstance*>(b));
        }
        default:
            return Refuse(code, "unknown service code");
    }
}

HostServices* HostServices::Current() { return current.load(); }

// Scopes nest: each saves the previous pointer and restores it when destroyed, which holds only if
// they end in reverse order of creation.
HostServices::ScopedCurrent::ScopedCurrent(HostServices* services)
    : previous_(current.exchange(services)) {}

HostServices::ScopedCurrent::~ScopedCurrent() { current.store(previous_); }

uint64_t HostServices::OrphanCalls() { return orphanCalls.load(); }

int32_t TV_CDECL HostServices::Entry(uint32_t code, uintptr_t a, uintptr_t b, uintptr_t c) {
    HostServices* services = current.load();
    if (services == nullptr) {
        ++orphanCalls;
        return -1;
    }
    return services->Call(code, a, b, c);
}

}  // namespace refhost
