// Loading and saving an instance's request tables: the handlers the framework
// calls for CreateAndLoad and SaveParameters, and the per-table saves for the
// configuration pages. The keys are those of the description in
// corvane_settings.h.
#pragma once

#include <cstdint>

#include "corvane_instance.h"
#include "framework/driver.h"

namespace corvane {

// Command 0xFFFE: both tables from the parameter file, 128 rows each. A
// missing key gives an empty request, a value that does not parse or fails
// its table's check an invalid one (never called, removed at the next save).
// Always 0.
int32_t LoadInstance(framework::DriverInstance* instance);

// Command 0xFFFC: rewrites or removes all 256 keys of the instance, the read
// table first. 0 (the framework answers -1 when the file did not take every
// write).
int32_t SaveInstance(framework::DriverInstance* instance);

// The parts of a save, for the configuration pages: each one batch of writes,
// true when the file took them all.
bool SaveReadRequests(CorvaneInstance& record);
bool SaveWriteRequests(CorvaneInstance& record);

}  // namespace corvane
