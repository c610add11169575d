// An in-process driver for the host's tests: it keeps an instance table the
// way a driver's framework does (create at the end, compact on Close) and
// records every call. Each located command checks that the slot's tableIndex
// reaches the record created for that instance number; a hook lets a test act
// as a misbehaving driver during a call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/host_abi.h"

namespace hosttest {

struct FakeCall {
    uint32_t instance;
    uint32_t command;
    uint32_t tableIndex;  // as the slot held it on entry
    uint8_t runState;
    std::string parameterFile;
};

struct FakeDriver {
    static constexpr uint32_t kCapacity = 4;
    static constexpr int32_t kWrongRecord = -50;  // the slot led to another use's record
    static constexpr int32_t kNotLive = -51;      // the slot led past the live records

    std::vector<FakeCall> calls;
    uint32_t table[kCapacity] = {};  // instance number each record was created for
    uint32_t liveCount = 0;
    // Runs first in every call; a result other than 0 is returned as is.
    std::function<int32_t(framework::HostContext*, framework::DriverSlot*, uint32_t instance,
                          uint32_t command)>
        hook;

    // The commands recorded so far, as "Name#instance" words.
    std::vector<std::string> Sequence() const;
};

// The fake's state, process-wide like a driver library's; reset by Reset().
FakeDriver& Fake();
void ResetFake();
int32_t TV_CDECL FakeEntry(uint32_t instanceNumber, uint32_t command,
                           framework::HostContext* context, framework::DriverSlot* slot,
                           const char* parameterFile);

}  // namespace hosttest
