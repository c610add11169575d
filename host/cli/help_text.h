// Texts of tervolan-host's help: the environment it reads, its exit status,
// the drivers whose results it can read.
#pragma once

#include <string>

namespace hostcli {

std::string EnvironmentHelp();
std::string ExitStatusHelp();
// "tavrin, grl40"
std::string PluginNames();

}  // namespace hostcli
