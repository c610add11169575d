// tervolan-host: loads one driver library and plays the host run-time's part
// for it: creates its uses, runs them through a PLC run and closes them,
// printing each command's result with its meaning, the cycles and any driver
// fault. `tervolan-host check ...` checks a parameter file instead
// (check_command.h).
#include <cstring>

#include "check_command.h"
#include "run_command.h"
#include "run_options.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "check") == 0) {
        return hostcli::CheckMain(argc - 1, argv + 1);
    }
    hostcli::RunOptions options;
    const int status = hostcli::ParseRunOptions(argc, argv, options);
    if (status >= 0) return status;
    return hostcli::RunHost(options);
}
