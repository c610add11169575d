// Compiles: handlers given by name, in order, some left out.
#include "framework/driver.h"

int32_t Start(framework::DriverInstance*) { return 0; }
int32_t Stop(framework::DriverInstance*) { return 1; }

const framework::DriverHandlers kHandlers{.startRun = Start, .stopRun = Stop};
