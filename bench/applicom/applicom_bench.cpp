// Cost of one call of the APPLICOM stand-in's memory back-end (log off, no
// rules), beside the same words copied by a plain function from a table
// found by index: the floor of the same work. Calls must allocate nothing:
// heap allocations are counted process-wide (bench/support), and the program
// exits 1 when a call allocated or failed. Google Benchmark's flags apply.
// Meaningful times come from a Release build:
// build/release/bench/applicom/applicom_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "allocation_counter.h"
#include "applicom.h"

namespace {
bool g_failed = false;
}  // namespace

namespace {

uint16_t g_buffer[APPLICOM_MAX_CALL_WORDS];

struct Open {
    Open() {
        applicom_sim_reset();
        uint16_t status = 0;
        initbus(&status);
    }
};

void Calls(benchmark::State& state, ApplicomTransferFn fn, uint16_t count) {
    Open open;
    uint16_t channel = 2, equipment = 7, status = 0;
    uint32_t address = 100;
    fn(&channel, &equipment, &count, &address, g_buffer, &status);  // first touch allocates
    const uint64_t before = benchsupport::HeapAllocations();
    for (auto _ : state) {
        fn(&channel, &equipment, &count, &address, g_buffer, &status);
        benchmark::DoNotOptimize(g_buffer);
    }
    if (status != 0 || benchsupport::HeapAllocations() != before) {
        g_failed = true;
        state.SkipWithError(status != 0 ? "the call failed" : "a call allocated on the heap");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ReadWord(benchmark::State& state) {
    Calls(state, readword, static_cast<uint16_t>(state.range(0)));
}
void BM_WriteWord(benchmark::State& state) {
    Calls(state, writeword, static_cast<uint16_t>(state.range(0)));
}
void BM_ReadPackBit(benchmark::State& state) {
    Calls(state, readpackbit, static_cast<uint16_t>(state.range(0)));
}

// The peer: the same words copied out of a per-equipment table by a call
// that cannot be inlined.
uint16_t g_table[32 * 256][128];

__attribute__((noinline)) int PlainRead(const uint16_t* channel, const uint16_t* equipment,
                                        const uint16_t* count, const uint32_t* address,
                                        uint16_t* buffer, uint16_t* status) {
    std::memcpy(buffer, &g_table[*channel * 256 + *equipment][*address % 64], *count * 2u);
    *status = 0;
    return 0;
}

void BM_PlainCopy(benchmark::State& state) {
    uint16_t channel = 2, equipment = 7, status = 0;
    auto count = static_cast<uint16_t>(state.range(0));
    uint32_t address = 0;
    for (auto _ : state) {
        PlainRead(&channel, &equipment, &count, &address, g_buffer, &status);
        benchmark::DoNotOptimize(g_buffer);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_ReadWord)->Arg(1)->Arg(10)->Arg(64);
BENCHMARK(BM_WriteWord)->Arg(10);
BENCHMARK(BM_ReadPackBit)->Arg(160);
BENCHMARK(BM_PlainCopy)->Arg(1)->Arg(10)->Arg(64);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (const std::string misses = benchsupport::AllocationCounterMisses(); !misses.empty()) {
        std::fprintf(stderr, "applicom_bench: the allocation counter does not see: %s\n",
                     misses.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
