// Typed calls of the host's service function.
#include "framework/host_service.h"

#include "framework/driver.h"

namespace framework {
namespace {

uintptr_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

}  // namespace

bool HostServiceAvailable() { return CurrentHostService() != nullptr; }

// Turns a pointer into the integer form the host's service function takes for its arguments.
uint8_t CardReadByte(uint32_t address) {
    uint8_t value = 0;
    // The host gets the address of value and fills it in. With no host service known, the host is
    // never called and the result is 0, the same as a byte that reads 0.
    if (HostServiceFn service = CurrentHostService()) {
        service(ReadCardByte, address, Address(&value), 0);
    }
    return value;
}

void CardWriteByte(uint32_t address, uint8_t value) {
    if (HostServiceFn service = CurrentHostService()) {
        service(WriteCardByte, address, Address(&value), 0);
    }
}

// A null buffer or a zero count returns without calling the host.
void CardReadBlock(uint32_t address, uint8_t* buffer, uint32_t count) {
    if (buffer == nullptr || count == 0) return;
    if (HostServiceFn service = CurrentHostService()) {
        service(ReadCardBlock, address, Address(buffer), count);
    }
}

void CardWriteBlock(uint32_t address, const uint8_t* buffer, uint32_t count) {
    if (buffer == nullptr || count == 0) return;
    if (HostServiceFn service = CurrentHostService()) {
        service(WriteCardBlock, address, Address(buffer), count);
    }
}

// Returns -1 when there is no host service or no function, otherwise whatever the host's call
// returns. The function itself is passed to the host as an integer.
int32_t RunInstanceService(InstanceServiceFn function, DriverInstance* instance) {
    HostServiceFn service = CurrentHostService();
    if (service == nullptr || function == nullptr) return -1;
    return service(RunInstanceFunction, reinterpret_cast<uintptr_t>(function), Address(instance),
                   0);
}

}  // namespace framework
