// A run of tervolan-host: the driver loaded, its uses created and run, what
// happens shown as the options ask. Returns the program's exit status.
#pragma once

#include "run_options.h"

namespace hostcli {

int RunHost(RunOptions options);

}  // namespace hostcli
