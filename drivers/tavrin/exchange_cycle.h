// The master's schedule: initialisation frames once, in order, then for ever
// the watch-dogs that are due, the reads that are due and the writes that are
// due. Each cycle command performs one short step that sends at most one
// frame or looks once at the port for the reply awaited; all timing comes
// from the tick count compared at each step.
#pragma once

#include <cstdint>

#include "framework/driver.h"
#include "tavrin_instance.h"

namespace tavrin {

inline constexpr int32_t kPhaseInitFrames = 0;
inline constexpr int32_t kPhaseWatchdogs = 1;
inline constexpr int32_t kPhaseReads = 2;
inline constexpr int32_t kPhaseWrites = 3;

// One step for the cycle command (2 ClearOutputs, 3 ReadInputs, 4
// WriteOutputs): 2 and 4 set writeMode (1 zeros, 0 host values) when the step
// reaches the write pass; 3 leaves it. Does nothing while not started, or
// while an entry is being deleted.
void ExchangeStep(TavrinInstance& instance, const framework::HostContext* context,
                  uint32_t command);

// Handlers of the run commands.
int32_t StartExchange(framework::DriverInstance* instance);
int32_t StopExchange(framework::DriverInstance* instance);
int32_t ClearOutputsStep(framework::DriverInstance* instance);
int32_t ReadInputsStep(framework::DriverInstance* instance);
int32_t WriteOutputsStep(framework::DriverInstance* instance);

}  // namespace tavrin
