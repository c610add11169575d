// Must not compile: handlers given by position.
#include "framework/driver.h"

int32_t Start(framework::DriverInstance*) { return 0; }
int32_t Stop(framework::DriverInstance*) { return 1; }

const framework::DriverHandlers kHandlers{Start, Stop};
