// A PLC run of one or more uses of a driver, as the host run-time makes it:
// create (defaults or from the parameter file), optionally configure and
// save, Start, cycles of ReadInputs and WriteOutputs at a fixed period,
// optionally ClearOutputs, Stop, Close.
//
// Each cycle reads the inputs of every use, lets the application step (an
// output pattern, a word counter), then writes the outputs of every use. The
// run state in the context is 2 from the first cycle to the last one.
//
// A stop request (RunPlan::stopRequested, e.g. Ctrl-C) ends the cycles at the
// next cycle boundary, or the wait between two cycles; the run then ends as a
// PLC stop does: ClearOutputs, Stop and Close for every use, so that outputs
// go off and ports are released. A request before Start skips the run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "refhost/host.h"

namespace refhost {

enum class OutputPattern {
    None,   // the outputs stay as they are
    Walk,   // one output on, one position further each cycle
    Count,  // the outputs show the cycle number in binary, output 0 lowest
};
bool ParseOutputPattern(const std::string& text, OutputPattern* pattern);
const char* OutputPatternName(OutputPattern pattern);

struct RunPlan {
    std::vector<uint32_t> instances{1};  // one use per instance number
    bool load = false;                   // CreateAndLoad instead of CreateDefault
    bool configure = false;
    bool save = false;
    bool start = true;  // false: no Start, cycles, ClearOutputs nor Stop
    // Cycles stop after `cycles` cycles or once durationMs has passed,
    // whichever comes first; 0 leaves that limit out. With both 0 there is no
    // cycle, unless untilStopped: then cycles run until a stop request.
    uint32_t cycles = 10;
    uint32_t durationMs = 0;
    bool untilStopped = false;
    uint32_t periodMs = 10;  // from the start of one cycle to the next
    bool clearOutputs = false;
    OutputPattern pattern = OutputPattern::Walk;
    std::optional<uint32_t> wordCounter;  // a word that receives the cycle number
    bool close = true;
    // Asked between cycles and while waiting for the next one; true ends the
    // run early with ClearOutputs, Stop and Close.
    std::function<bool()> stopRequested;
};

struct UseCycle {
    uint32_t instance = 0;
    CallRecord read;
    CallRecord write;
};

struct CycleRecord {
    uint32_t cycle = 0;      // from 1
    uint32_t elapsedMs = 0;  // since the first cycle began
    std::vector<UseCycle> uses;
    std::vector<Fault> faults;  // new in this cycle
};

struct RunSummary {
    bool ok = false;           // every command made and not negative, no driver fault
    bool interrupted = false;  // ended by a stop request
    uint32_t commands = 0;
    uint32_t failures = 0;  // refused by the host or negative
    uint32_t cycles = 0;
    uint32_t overruns = 0;  // cycles that began later than their period allowed
    uint32_t elapsedMs = 0;
    uint64_t faults = 0;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void OnCommand(const CallRecord& /*call*/) {}
    virtual void OnCycle(const CycleRecord& /*cycle*/) {}
    virtual void OnFinish(const RunSummary& /*summary*/) {}
};

class Runner {
public:
    Runner(Host& host, RunPlan plan, RunObserver* observer = nullptr);
    RunSummary Run();

private:
    CallRecord Issue(uint32_t instance, uint32_t command, bool report);
    void EachLiveUse(uint32_t command);
    void RunCycles();
    void ApplicationStep(uint32_t cycle);
    bool Stopping();
    // Sleeps until the tick due, waking early for a stop request.
    void WaitUntil(uint32_t due);

    Host& host_;
    RunPlan plan_;
    RunObserver* observer_;
    RunSummary summary_;
};

}  // namespace refhost
