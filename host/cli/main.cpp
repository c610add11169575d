// tervolan-host: loads one driver library and plays the host run-time's part
// for it: creates its uses, runs them through a PLC run and closes them,
// printing each command's result with its meaning, the cycles and any driver
// fault. `tervolan-host check ...` checks a parameter file instead
// (check_command.h).
#include <CLI/CLI.hpp>
#include <cstring>

#include "check_command.h"
#include "help_text.h"
#include "run_command.h"
#include "run_options.h"
#include "svpc/card_options.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "check") == 0)
        return hostcli::CheckMain(argc - 1, argv + 1);

    hostcli::RunOptions options;
    CLI::App app{
        "Reference host: loads a driver library and runs its uses through a PLC run.\n"
        "  tervolan-host check --help: checks a parameter file instead",
        "tervolan-host"};
    hostcli::RunOptionSet optionSet(app, options);
    app.footer(hostcli::EnvironmentHelp() + "\n" + hostcli::ExitStatusHelp() + "\n" +
               svpc::CardOptionsHelp());
    CLI11_PARSE(app, argc, argv);
    optionSet.Finish();
    return hostcli::RunHost(options);
}
