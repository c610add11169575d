// One grl40 exchange (BoxExchange: discard the queues, write the two request
// bytes, read the two reply bytes) over a pseudo-terminal served by the box
// simulator, and what the driver adds to the box's own time. A
// pseudo-terminal has no baud rate: the line's timing is the simulator's.
//
//   paced:1  the box answers with 9600-baud timing: the request's two byte
//            times after its arrival, then one byte time per reply byte
//            (4 x 1.04 ms);
//   paced:0  the box answers as soon as the request is in.
//
// Counters, per exchange (with --benchmark_repetitions, their mean, median,
// stddev, min and max):
//   exchange_ms     the driver's BoxExchange, call to return
//   box_ms          the box's own time, from the simulator's timestamps: the
//                   request's arrival to the write of the reply's last byte
//   driver_adds_ms  exchange_ms - box_ms: the driver's writes and purge, the
//                   pseudo-terminal's hand-overs both ways, and the driver
//                   noticing the last byte
//   cpu_ms          CPU time of the calling thread (the driver polls the
//                   port without sleeping while it waits for a reply byte, as
//                   the box protocol has it; its watcher thread, which waits
//                   on port events, is not in it)
//   failures        exchanges that did not bring both bytes
// Google Benchmark's flags apply.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "box_exchange.h"
#include "box_link.h"
#include "box_simulator.h"
#include "spread.h"
#include "thread_cpu.h"

namespace {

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
    grl40::BoxExchange();  // the first exchange on a new port is not measured

    const grl40sim::SimCounters before = box.Counters();
    double exchangeSeconds = 0;
    double cpuSeconds = 0;
    int64_t failures = 0;
    uint16_t outputs = 0;
    for (auto _ : state) {
        grl40::Box().outputImage[outputs % grl40::kBoxOutputs] ^= 1;
        ++outputs;
        const double cpu0 = benchsupport::ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t result = grl40::BoxExchange();
        const auto t1 = std::chrono::steady_clock::now();
        cpuSeconds += benchsupport::ThreadCpuSeconds() - cpu0;
        exchangeSeconds += std::chrono::duration<double>(t1 - t0).count();
        if (result != 0 || grl40::Box().inputWord != 0x2A55) ++failures;
    }
    grl40::BoxClosePort();
    const grl40sim::SimCounters after = box.Counters();
    box.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);

    const double exchanges = static_cast<double>(state.iterations());
    const double timed = static_cast<double>(after.repliesTimed - before.repliesTimed);
    const double exchangeMs = exchanges > 0 ? exchangeSeconds * 1e3 / exchanges : 0.0;
    const double boxMs =
        timed > 0
            ? static_cast<double>(after.replyTimeUsTotal - before.replyTimeUsTotal) / 1e3 / timed
            : 0.0;
    state.counters["exchange_ms"] = exchangeMs;
    state.counters["box_ms"] = boxMs;
    state.counters["driver_adds_ms"] = exchangeMs - boxMs;
    state.counters["cpu_ms"] = exchanges > 0 ? cpuSeconds * 1e3 / exchanges : 0.0;
    state.counters["failures"] = static_cast<double>(failures);
    state.SetLabel(paced ? "paced9600" : "immediate");
}

BENCHMARK(BM_Exchange)
    ->ArgName("paced")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(benchsupport::WithSpread);

}  // namespace

BENCHMARK_MAIN();
