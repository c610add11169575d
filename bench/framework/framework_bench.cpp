// Cost of one DriverEntry dispatch to a handler that returns 0, and a check
// that cycle commands (ReadInputs, WriteOutputs) make no heap allocation.
//
// Allocations are counted process-wide (bench/support). The check runs once
// before the benchmarks (the program exits 1 with a message when a cycle
// allocates) and as the benchmark "CycleAllocations", which reports the count
// per cycle as a counter and fails when it is not 0. Google Benchmark's flags
// apply.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "allocation_counter.h"
#include "framework/driver.h"
#include "test_host.h"

namespace {
bool g_failed = false;
}  // namespace

// --- A driver whose handlers all return 0 (grl40's record shape) ---

FRAMEWORK_DEFINE_DRIVER(16, 4, 8, "BENCH.HLP",
                        {
                            .startRun = framework::NoAction,
                            .stopRun = framework::NoAction,
                            .clearOutputs = framework::NoAction,
                            .preRead = framework::NoAction,
                            .readInputs = framework::NoAction,
                            .writeOutputs = framework::NoAction,
                            .reserved5 = framework::NoAction,
                            .reserved6 = framework::NoAction,
                            .createDefault = framework::NoAction,
                            .createAndLoad = framework::NoAction,
                            .saveParameters = framework::NoAction,
                            .closeInstance = framework::NoAction,
                            .showSheet = nullptr,
                        })

namespace {

// DriverEntry called directly (the dispatch alone is measured), with the test
// host's context.
struct Host {
    testsupport::TestHost host{{.words = 64, .recordCalls = false}};
    framework::DriverSlot slot{};
    const char* parameterFile = "/nonexistent/bench.ini";

    Host() {
        framework::LibraryLoaded(nullptr);
        // Two live instances; the benchmarks address the second.
        framework::DriverSlot first{};
        Call(1, framework::CreateDefault, first);
        Call(2, framework::CreateDefault, slot);
    }
    int32_t Call(uint32_t number, uint32_t command, framework::DriverSlot& s) {
        return DriverEntry(number, command, host.context(), &s, parameterFile);
    }
};

void Dispatch(benchmark::State& state, uint32_t command) {
    Host host;
    for (auto _ : state) {
        benchmark::DoNotOptimize(host.Call(2, command, host.slot));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_Dispatch_Start(benchmark::State& state) { Dispatch(state, framework::Start); }
void BM_Dispatch_ReadInputs(benchmark::State& state) { Dispatch(state, framework::ReadInputs); }
void BM_Dispatch_WriteOutputs(benchmark::State& state) { Dispatch(state, framework::WriteOutputs); }
void BM_Dispatch_InvalidCommand(benchmark::State& state) { Dispatch(state, 0x1234); }

// One cycle: ReadInputs then WriteOutputs.
uint64_t CountCycleAllocations(Host& host, int cycles) {
    const uint64_t before = benchsupport::HeapAllocations();
    for (int i = 0; i < cycles; ++i) {
        benchmark::DoNotOptimize(host.Call(2, framework::ReadInputs, host.slot));
        benchmark::DoNotOptimize(host.Call(2, framework::WriteOutputs, host.slot));
    }
    return benchsupport::HeapAllocations() - before;
}

void BM_CycleAllocations(benchmark::State& state) {
    Host host;
    uint64_t allocations = 0;
    uint64_t cycles = 0;
    for (auto _ : state) {
        allocations += CountCycleAllocations(host, 1);
        ++cycles;
    }
    state.counters["allocations_per_cycle"] =
        cycles != 0 ? static_cast<double>(allocations) / static_cast<double>(cycles) : 0.0;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) {
        g_failed = true;
        state.SkipWithError("cycle commands allocated on the heap");
    }
}

BENCHMARK(BM_Dispatch_Start);
BENCHMARK(BM_Dispatch_ReadInputs);
BENCHMARK(BM_Dispatch_WriteOutputs);
BENCHMARK(BM_Dispatch_InvalidCommand);
BENCHMARK(BM_CycleAllocations);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (const std::string misses = benchsupport::AllocationCounterMisses(); !misses.empty()) {
        std::fprintf(stderr, "FAIL: the allocation counter does not see: %s\n", misses.c_str());
        return 1;
    }
    {
        Host host;
        const uint64_t allocations = CountCycleAllocations(host, 10000);
        if (allocations != 0) {
            std::fprintf(stderr, "FAIL: 10000 cycles made %llu heap allocations (expected 0)\n",
                         static_cast<unsigned long long>(allocations));
            return 1;
        }
        std::fprintf(stderr, "allocation check: 10000 cycles, 0 heap allocations\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_failed) {
        std::fprintf(stderr, "FAIL: cycle commands allocated on the heap\n");
        return 1;
    }
    return 0;
}
