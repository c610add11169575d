// Figures of the corvane cycle, printed in one run:
//  1. one cycle (ReadInputs then WriteOutputs, through DriverEntry) of 128
//     "readword" and 128 "writeword" requests of 16 words each, each with a
//     status word, on the APPLICOM stand-in's memory back-end; beside it the
//     same 256 library calls made by a bare loop through the same resolved
//     functions. The driver's own time per request is the difference, set
//     against the cost of a bare call (goal: at most 0.5 of it);
//  2. the heap allocations of the cycle commands, counted process-wide on
//     every thread (goal: 0; the program exits 1 otherwise).
// Google Benchmark's flags apply (e.g. --benchmark_repetitions=5: medians are
// used). Meaningful times come from the release preset:
//   build/release/bench/corvane/corvane_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "allocation_counter.h"
#include "applicom.h"
#include "corvane_instance.h"
#include "cpu_medians.h"
#include "framework/driver.h"
#include "platform/library.h"
#include "test_host.h"

#ifndef APPLICOM_LIBRARY
#error "APPLICOM_LIBRARY names the stand-in"
#endif

namespace {

constexpr uint32_t kInstance = 1;
constexpr uint16_t kRequests = 128;
constexpr uint16_t kWords = 16;
constexpr uint16_t kReadWords = 0;       // host words 0 .. 2047 receive the reads
constexpr uint16_t kWriteWords = 2048;   // 2048 .. 4095 feed the writes
constexpr uint16_t kStatusWords = 4096;  // then one status word a request

bool g_failed = false;

// The driver in-process, with a host that records nothing.
struct Rig {
    Rig() {
        setenv("TERVOLAN_APPLICOM_LIBRARY", APPLICOM_LIBRARY, 1);
        framework::LibraryLoaded(nullptr);
        applicom_sim_reset();
        DriverEntry(kInstance, framework::CreateDefault, host.context(), &slot, file.c_str());
        corvane::CorvaneInstance& record = corvane::Record(framework::InstanceAt(0));
        for (uint16_t i = 0; i < kRequests; ++i) {
            const auto address = static_cast<uint32_t>(i * kWords);
            record.readRequests[i] = {10,
                                      0,
                                      1,
                                      kWords,
                                      address,
                                      {corvane::kWordVariable, uint16_t(kReadWords + i * kWords)},
                                      {corvane::kNoVariable, 0},
                                      {corvane::kWordVariable, uint16_t(kStatusWords + i)}};
            record.writeRequests[i] = {
                7,
                0,
                2,
                kWords,
                address,
                {corvane::kWordVariable, uint16_t(kWriteWords + i * kWords)},
                {corvane::kNoVariable, 0},
                {corvane::kWordVariable, uint16_t(kStatusWords + kRequests + i)}};
        }
        if (Call(framework::Start) != 0) Fail("Start failed");
        Cycle();  // opens the library and touches every equipment once
    }
    int32_t Call(uint32_t command) {
        return DriverEntry(kInstance, command, host.context(), &slot, file.c_str());
    }
    void Cycle() {
        Call(framework::ReadInputs);
        Call(framework::WriteOutputs);
    }
    static void Fail(const char* what) {
        std::fprintf(stderr, "corvane_bench: %s\n", what);
        g_failed = true;
    }

    testsupport::TestHost host{{.inputs = 0,
                                .outputs = 0,
                                .words = kStatusWords + 2 * kRequests,
                                .runState = framework::kRunStateRunning,
                                .recordCalls = false}};
    framework::DriverSlot slot{};
    std::string file = host.ParameterFile();
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

void BM_DriverCycle(benchmark::State& state) {
    Rig& rig = TheRig();
    const uint64_t before = benchsupport::HeapAllocations();
    for (auto _ : state) rig.Cycle();
    const uint64_t allocations = benchsupport::HeapAllocations() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) {
        g_failed = true;
        state.SkipWithError("the cycle commands allocated on the heap");
    }
    if (rig.host.Word(kStatusWords) != 0 || rig.host.Word(kStatusWords + 2 * kRequests - 1) != 0) {
        g_failed = true;
        state.SkipWithError("a request failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kRequests);
}

// The same 256 calls, through functions resolved from the same library.
void BM_BareCalls(benchmark::State& state) {
    TheRig();  // the library open, the equipment touched
    platform::Library library;
    ApplicomTransferFn read = nullptr;
    ApplicomTransferFn write = nullptr;
    if (!library.Load(APPLICOM_LIBRARY) ||
        library.Resolve("readword", &read) != platform::LibraryResult::Ok ||
        library.Resolve("writeword", &write) != platform::LibraryResult::Ok) {
        state.SkipWithError("the stand-in cannot be loaded");
        g_failed = true;
        return;
    }
    static uint16_t buffer[1024];
    uint16_t status = 0;
    for (auto _ : state) {
        for (uint16_t i = 0; i < kRequests; ++i) {
            uint16_t channel = 0, equipment = 1, count = kWords;
            uint32_t address = i * kWords;
            read(&channel, &equipment, &count, &address, buffer, &status);
        }
        for (uint16_t i = 0; i < kRequests; ++i) {
            uint16_t channel = 0, equipment = 2, count = kWords;
            uint32_t address = i * kWords;
            write(&channel, &equipment, &count, &address, buffer, &status);
        }
        benchmark::DoNotOptimize(buffer);
    }
    if (status != 0) state.SkipWithError("a call failed");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kRequests);
}

BENCHMARK(BM_DriverCycle);
BENCHMARK(BM_BareCalls);

// The cycle commands, ClearOutputs included, over many cycles.
void CheckAllocations(uint32_t cycles) {
    Rig& rig = TheRig();
    const uint64_t before = benchsupport::HeapAllocations();
    for (uint32_t i = 0; i < cycles; ++i) {
        rig.Cycle();
        if (i % 100 == 99) rig.Call(framework::ClearOutputs);
    }
    const uint64_t allocations = benchsupport::HeapAllocations() - before;
    std::printf("heap allocations in %u cycles and %u ClearOutputs: %llu (goal 0)\n", cycles,
                cycles / 100, static_cast<unsigned long long>(allocations));
    if (allocations != 0) g_failed = true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (const std::string misses = benchsupport::AllocationCounterMisses(); !misses.empty()) {
        std::fprintf(stderr, "corvane_bench: the allocation counter does not see: %s\n",
                     misses.c_str());
        return 1;
    }
    CheckAllocations(10000);
    std::fflush(stdout);
    benchsupport::CpuMedians collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const double cycle = collector.Median("BM_DriverCycle");
    const double bare = collector.Median("BM_BareCalls");
    if (cycle > 0 && bare > 0) {
        const double requests = 2.0 * kRequests;
        const double call = bare / requests;
        const double own = (cycle - bare) / requests;
        std::printf(
            "\n%u read + %u write requests of %u words, CPU time (medians):\n"
            "  driver cycle     %8.0f ns  (%.1f ns a request)\n"
            "  bare calls       %8.0f ns  (%.1f ns a call)\n"
            "  driver's own     %8.1f ns a request = %.2f x a bare call (goal <= 0.5)\n",
            kRequests, kRequests, kWords, cycle, cycle / requests, bare, call, own, own / call);
    }
    return g_failed ? 1 : 0;
}
