/*
 * Drives a host through one planned run. It creates each planned instance, optionally configures
 * and saves, then runs cycles of read inputs, application step and write outputs, and finally
 * clears, stops and closes. Every call goes through Issue, which counts commands and failures in
 * summary_. Setup and shutdown calls reach the observer one by one, while cycle calls reach it
 * bundled in a CycleRecord. Timing uses the platform tick in milliseconds with wrap-safe unsigned
 * differences, and the stop callback is polled between cycles and while waiting.
 */
#include "refhost/runner.h"

#include <utility>

#include "platform/clock.h"

namespace refhost {

// Names are matched exactly and case-sensitively. On failure *pattern is untouched.
bool ParseOutputPattern(const std::string& text, OutputPattern* pattern) {
    if (text == "none") {
        *pattern = OutputPattern::None;
    } else if (text == "walk") {
        *pattern = OutputPattern::Walk;
    } else if (text == "count") {
        *pattern = OutputPattern::Count;
    } else {
        return false;
    }
    return true;
}

const char* OutputPatternName(OutputPattern pattern) {
    switch (pattern) {
        case OutputPattern::None:
            return "none";
        case OutputPattern::Walk:
            return "walk";
        case OutputPattern::Count:
            return "count";
    }
    // Covers values outside the enumerators.
    return "none";
}

Runner::Runner(Host& host, RunPlan plan, RunObserver* observer)
    : host_(host), plan_(std::move(plan)), observer_(observer) {}

// Per-cycle calls pass report false; their results reach the observer inside the cycle record.
CallRecord Runner::Issue(uint32_t instance, uint32_t command, bool report) {
    CallRecord call = host_.Call(instance, command);
    ++summary_.commands;
    if (!call.Succeeded()) ++summary_.failures;
    if (report && observer_ != nullptr) observer_->OnCommand(call);
    return call;
}

// Only instances the host still holds are addressed, so a failed create drops that instance from
// later steps.
void Runner::EachLiveUse(uint32_t command) {
    for (uint32_t instance : plan_.instances) {
        if (host_.HasUse(instance)) Issue(instance, command, true);
    }
}

void Runner::ApplicationStep(uint32_t cycle) {
    HostVariables& variables = host_.Variables();
    const uint32_t outputs = variables.OutputCount();
    if (outputs != 0) {
        switch (plan_.pattern) {
            case OutputPattern::None:
                break;
            case OutputPattern::Walk:
                for (uint32_t n = 0; n < outputs; ++n) {
                    // One output is on per cycle and the light walks along: with 8 outputs, cycle
                    // 10 turns on output (10 - 1) % 8 = 1.
                    variables.SetOutput(n, n == (cycle - 1) % outputs);
                }
                break;
            case OutputPattern::Count:
                for (uint32_t n = 0; n < outputs; ++n) {
                    // The outputs show the cycle number in binary, with output n as bit n. Outputs
                    // from 32 up stay off, which also keeps the shift within 32 bits.
                    variables.SetOutput(n, n < 32 && ((cycle >> n) & 1u) != 0);
                }
                break;
        }
    }
    // The optional word index is ignored when it lies beyond the word table. The word gets the low
    // 16 bits of the cycle number.
    if (plan_.wordCounter && *plan_.wordCounter < variables.WordCount()) {
        variables.Words()[*plan_.wordCounter] = static_cast<uint16_t>(cycle);
    }
}

// Once set, interrupted stays true, and the callback is not asked again.
bool Runner::Stopping() {
    if (!summary_.interrupted && plan_.stopRequested && plan_.stopRequested()) {
        summary_.interrupted = true;
    }
    return summary_.interrupted;
}

void Runner::WaitUntil(uint32_t due) {
    // Slices short enough that a stop request is seen at once by a person.
    constexpr int32_t kSliceMs = 20;
    for (;;) {
        // The unsigned difference cast to signed stays correct across a tick wrap, and a due time
        // already past comes out negative.
        const auto wait = static_cast<int32_t>(due - platform::TickCount());
        if (wait <= 0 || Stopping()) return;
        platform::SleepMs(static_cast<uint32_t>(wait < kSliceMs ? wait : kSliceMs));
    }
}

void Runner::RunCycles() {
    // With neither a cycle count nor a duration, the loop runs only if it is to run until stopped
    // and a stop callback exists. Otherwise no cycle runs and elapsedMs stays 0.
    const bool unbounded = plan_.cycles == 0 && plan_.durationMs == 0;
    if (unbounded && !(plan_.untilStopped && plan_.stopRequested)) return;
    const uint32_t begin = platform::TickCount();
    // A cycle count of 0 means no count limit.
    for (uint32_t cycle = 1; plan_.cycles == 0 || cycle <= plan_.cycles; ++cycle) {
        const uint32_t elapsed = platform::TickCount() - begin;
        if (plan_.durationMs != 0 && elapsed >= plan_.durationMs) break;
        if (Stopping()) break;

        CycleRecord record;
        record.cycle = cycle;
        record.elapsedMs = elapsed;
        // All reads come before the application step, and all writes come after it, so the step
        // sees this cycle's inputs.
        for (uint32_t instance : plan_.instances) {
            if (!host_.HasUse(instance)) continue;
            UseCycle use;
            use.instance = instance;
            use.read = Issue(instance, framework::ReadInputs, false);
            record.uses.push_back(std::move(use));
        }
        ApplicationStep(cycle);
        for (UseCycle& use : record.uses) {
            use.write = Issue(use.instance, framework::WriteOutputs, false);
            // Faults are moved from the calls into the record so that each is reported once, with
            // its cycle.
            for (auto* call : {&use.read, &use.write}) {
                for (Fault& fault : call->faults) record.faults.push_back(std::move(fault));
                call->faults.clear();
            }
        }
        ++summary_.cycles;
        if (observer_ != nullptr) observer_->OnCycle(record);

        if (plan_.periodMs == 0) continue;
        // The next cycle is due `cycle` periods after the first one began.
        const uint32_t due = begin + cycle * plan_.periodMs;
        // A late cycle counts an overrun and the next one starts at once. Later due times stay on
        // the original grid: with period 10, cycle 3 ending at 35 misses its due time of 30, and
        // cycle 4 is still due at 40.
        if (static_cast<int32_t>(due - platform::TickCount()) < 0) {
            ++summary_.overruns;
        } else {
            WaitUntil(due);
        }
    }
    summary_.elapsedMs = platform::TickCount() - begin;
}

// Each run starts from a fresh summary, and faults are counted as the growth in the host's total.
RunSummary Runner::Run() {
    summary_ = RunSummary{};
    const uint64_t faultsBefore = host_.Faults().Total();
    const uint32_t create = plan_.load ? framework::CreateAndLoad : framework::CreateDefault;
    // Every planned instance gets a create, and failed creates count as failures.
    for (uint32_t instance : plan_.instances) Issue(instance, create, true);
    if (plan_.configure) EachLiveUse(framework::Configure);
    if (plan_.save) EachLiveUse(framework::SaveParameters);
    // A stop request already seen before start skips start, the cycles and stop.
    if (plan_.start && !Stopping()) {
        EachLiveUse(framework::Start);
        host_.SetRunState(framework::kRunStateRunning);
        RunCycles();
        host_.SetRunState(framework::kRunStateStopped);
        // After a stop request the outputs go off whatever the plan says.
        if (plan_.clearOutputs || Stopping()) EachLiveUse(framework::ClearOutputs);
        EachLiveUse(framework::Stop);
    }
    if (plan_.close) EachLiveUse(framework::Close);
    summary_.faults = host_.Faults().Total() - faultsBefore;
    // The run is ok only with no failed command and no new fault.
    summary_.ok = summary_.failures == 0 && summary_.faults == 0;
    if (observer_ != nullptr) observer_->OnFinish(summary_);
    return summary_;
}

}  // namespace refhost
