// One grl40 exchange (BoxExchange: discard the queues, write the two request
// bytes, read the two reply bytes) over a pseudo-terminal served by the box
// simulator, next to the line time of the exchange's four bytes at 9600 baud
// (4 x 10 bits / 9600 = 4.17 ms).
//
//   immediate   the simulator answers as soon as the request is in;
//   paced9600   it answers with 9600-baud timing (the request's two byte times,
//               then one byte time per reply byte).
//
// Counters: latency_ms (mean per exchange), line_ms (4.17) and ratio
// (latency / line time; below 1 on a pseudo-terminal, which has no baud-rate
// timing, about 1 when paced).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "box_exchange.h"
#include "box_link.h"
#include "box_simulator.h"

namespace {

constexpr double kLineTimeMs = 4.0 * 10.0 / 9600.0 * 1000.0;  // 4.1667 ms

void BM_Exchange(benchmark::State& state) {
    const bool paced = state.range(0) != 0;
    std::string dir = (std::filesystem::temp_directory_path() / "grl40_bench_XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    setenv("TERVOLAN_COM_DIR", dir.c_str(), 1);

    grl40sim::SimConfig config;
    config.comDir = dir;
    config.portNumber = 1;
    config.inputs = 0x2A55;
    config.pace9600 = paced;
    grl40sim::BoxSimulator box(config);
    std::string error;
    if (!box.Start(&error)) {
        state.SkipWithError(("simulator: " + error).c_str());
        return;
    }
    if (grl40::BoxOpenPort(1) != 0) {
        state.SkipWithError("BoxOpenPort(1) failed");
        return;
    }

    double totalMs = 0;
    int64_t failures = 0;
    uint16_t outputs = 0;
    for (auto _ : state) {
        grl40::Box().outputImage[outputs % grl40::kBoxOutputs] ^= 1;
        ++outputs;
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t result = grl40::BoxExchange();
        const auto t1 = std::chrono::steady_clock::now();
        totalMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        if (result != 0 || grl40::Box().inputWord != 0x2A55) ++failures;
    }
    grl40::BoxClosePort();
    box.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);

    const double iterations = static_cast<double>(state.iterations());
    const double latencyMs = iterations > 0 ? totalMs / iterations : 0.0;
    state.counters["latency_ms"] = latencyMs;
    state.counters["line_ms"] = kLineTimeMs;
    state.counters["ratio"] = latencyMs / kLineTimeMs;
    state.counters["failures"] = static_cast<double>(failures);
    state.SetLabel(paced ? "paced9600" : "immediate");
}

BENCHMARK(BM_Exchange)
    ->ArgName("paced")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
