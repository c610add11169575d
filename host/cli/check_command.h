// tervolan-host check: a parameter file read through a driver's settings
// description, every use with each setting read back, and warnings for what
// will not work as the user probably means. Exit status 0 when no warning is
// left, 1 when one is, 2 when the file or the driver is unknown.
#pragma once

namespace hostcli {

int CheckMain(int argc, char** argv);

}  // namespace hostcli
