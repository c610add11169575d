// tervolan-host's options for the configuration sheet. --configure sends
// Configure to every use after creating it; natively the driver then shows
// its pages as a text form on the terminal, or, with --configure-script FILE,
// reads the form's commands from FILE (TERVOLAN_CONFIGURE_SCRIPT), so that a
// use can be configured unattended. On Windows the sheet is the driver's real
// property sheet and there is no script.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace hostcli {

struct ConfigureOptions {
    bool configure = false;
    std::string script;  // natively only
};

void AddConfigureOptions(CLI::App& app, ConfigureOptions& options);

// Before the run: a script makes the run configure, and is handed to the
// driver by its full path. False, with a message, when it cannot be read.
bool PrepareConfigure(ConfigureOptions& options);

// What the form reads, for --help.
std::string ConfigureHelp();

}  // namespace hostcli
