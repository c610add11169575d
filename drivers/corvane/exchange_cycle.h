// The cycles: ReadInputs runs the read requests, WriteOutputs the write
// requests, ClearOutputs the write requests with zero data and then closes the
// card library. Each request that runs makes one card-library call through
// the shared exchange buffer; the cycles allocate nothing and always answer 0.
#pragma once

#include <cstdint>

#include "corvane_instance.h"
#include "framework/driver.h"

namespace corvane {

// Status words of our own (the card library's statuses are small numbers):
// a request whose data need more than the 1024 words of the exchange buffer
// is not called and gets kStatusRequestTooLarge; a read whose call hands back
// a count beyond the buffer has only what fits copied and gets kStatusCountCut
// in place of its status 0.
inline constexpr uint16_t kStatusRequestTooLarge = 0xFFFB;
inline constexpr uint16_t kStatusCountCut = 0xFFFA;

// Command 3 (readInputs): the read requests, while the instance is ready and
// the host runs (runState 2).
int32_t ReadCycle(framework::DriverInstance* instance);

// Command 4: the write requests with the host's data, while the instance is
// ready and the host runs.
int32_t WriteCycle(framework::DriverInstance* instance);

// Command 2: the write requests with zero data whenever the instance is ready,
// whatever the host's run state; then the library is closed if the cycles had
// opened it. BusState is shared: this closes it for every instance.
int32_t ClearingCycle(framework::DriverInstance* instance);

// Whether a request whose trigger is this variable runs now: a set output or
// a non-zero word; always for no trigger or a variable beyond its host table.
bool TriggerSet(const framework::HostContext* context, const VariableRef& trigger);

}  // namespace corvane
