// The host run-time's part for one driver library: the HostContext, one
// DriverSlot per use of the driver (identified by its instance number), the
// variables, the card bus, and the bookkeeping the interface asks of a host:
// after a Close at position i, every other slot above i moves down by one.
//
// Every call runs with this host's variables and services made current, and
// is followed by a check of everything the driver must not write: the guard
// bytes around the context, the slot, the word table and the parameter-file
// path, the context's fields and host areas, and the slot's host area (and its
// tableIndex, except on the create commands).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/host_abi.h"
#include "refhost/card_bus.h"
#include "refhost/driver_library.h"
#include "refhost/fault_log.h"
#include "refhost/guarded_record.h"
#include "refhost/host_service.h"
#include "refhost/host_variables.h"

namespace refhost {

struct HostConfig {
    VariableCounts variables;
    uint32_t online = 1;
    std::string parameterFile = "tervolan-params.ini";
};

// One DriverEntry call as the host made it, or refused to make it.
struct CallRecord {
    uint32_t instance = 0;
    uint32_t command = 0;
    bool called = false;  // false: refused by the host, see hostError
    int32_t result = 0;
    std::string hostError;
    uint32_t tableIndex = 0;    // the slot's tableIndex right after the call
    std::vector<Fault> faults;  // driver faults seen during the call

    bool Succeeded() const { return called && result >= 0; }
};

// The slot's tableIndex before the driver first writes it.
inline constexpr uint32_t kUnassignedIndex = 0xFFFFFFFF;

const char* CommandName(uint32_t command);  // "ReadInputs", or "command 0x1234"
bool IsCreate(uint32_t command);

class Host {
public:
    // bus: the card behind HostService codes 0 to 3, owned by the caller and
    // kept alive; nullptr gives the host a MemoryBus of its own.
    explicit Host(DriverLibrary& driver, HostConfig config = {}, CardBus* bus = nullptr);
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // DriverEntry(instance, command, context, slot, parameterFile). A create
    // command needs an instance number not in use (the use begins when the
    // driver accepts it: result >= 0); any other command needs a live use.
    CallRecord Call(uint32_t instance, uint32_t command);

    bool HasUse(uint32_t instance) const { return slots_.count(instance) != 0; }
    std::optional<uint32_t> TableIndex(uint32_t instance) const;
    std::vector<uint32_t> Uses() const;  // instance numbers by tableIndex
    const framework::DriverSlot* Slot(uint32_t instance) const;

    void SetRunState(uint8_t runState);
    void SetOnline(uint32_t online);
    const framework::HostContext& Context() const;
    // The context as drivers receive it, for a host that changes it between
    // calls or hands it to a driver's functions directly (in-process tests).
    framework::HostContext* MutableContext();
    const std::string& ParameterFile() const { return parameterFile_; }
    const DriverLibrary& Driver() const { return driver_; }

    HostVariables& Variables() { return variables_; }
    const HostVariables& Variables() const { return variables_; }
    HostServices& Services() { return services_; }
    CardBus& Bus() { return services_.Bus(); }
    FaultLog& Faults() { return faults_; }
    const FaultLog& Faults() const { return faults_; }

private:
    static std::unique_ptr<GuardedRecord> NewSlot(uint32_t instance);
    static uint32_t SlotIndex(const GuardedRecord& slot);
    static void SetSlotIndex(GuardedRecord& slot, uint32_t index);
    void CheckAfterCall(GuardedRecord& slot, bool create);

    DriverLibrary& driver_;
    std::string parameterFile_;
    FaultLog faults_;
    std::unique_ptr<MemoryBus> ownBus_;
    HostVariables variables_;
    HostServices services_;
    GuardedRecord context_;
    GuardedRecord path_;
    std::map<uint32_t, std::unique_ptr<GuardedRecord>> slots_;
    uint64_t orphanBits_;
    uint64_t orphanServices_;
};

}  // namespace refhost
