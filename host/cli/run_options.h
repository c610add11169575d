// tervolan-host's options for a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "configure_options.h"
#include "refhost/host_variables.h"

namespace hostcli {

struct RunOptions {
    std::string driver;
    std::string plugin;  // "" from the driver's file name; "none"
    uint32_t instance = 1;
    std::string params = "./tervolan-params.ini";
    bool load = false;
    ConfigureOptions configure;
    bool save = false;
    uint32_t cycles = 0;
    uint32_t durationMs = 0;
    bool cyclesGiven = false;
    bool durationGiven = false;
    uint32_t periodMs = 10;
    uint32_t inputs = 64;
    uint32_t outputs = 64;
    uint32_t words = 256;
    uint32_t inputBase = 0;
    uint32_t outputBase = refhost::VariableCounts::kOutputsAfterInputs;
    uint32_t online = 1;
    std::string pattern = "walk";
    std::string showWords;  // "" : what the configuration uses
    std::string showBits;
    uint32_t wordCounter = 0;
    bool wordCounterGiven = false;
    bool json = false;
    bool live = false;
    bool clearOutputs = false;
    bool noStart = false;
    std::string answer;
    uint32_t uses = 1;
    std::vector<std::string> cards;
    std::string cardScenario;
};

// Reads a run's options from the command line into options: -1 when the run
// may go on, else the exit status (0 after --help, CLI11's codes for bad
// arguments), the message printed.
int ParseRunOptions(int argc, char** argv, RunOptions& options);

}  // namespace hostcli
