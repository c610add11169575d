// tavrin-bench: the tavrin master on a line that our scriptable slave paces
// at its baud rate and framing (sim/modbus: each byte handed over when the
// line has carried it, the reply one frame silence after the request's end),
// against what the line allows, and beside libmodbus's master on the same
// line with the same settings. One iteration is one read transaction of
// `registers` holding registers from slave 1. Google Benchmark's flags apply
// (--benchmark_filter, --benchmark_repetitions, --benchmark_min_time, ...);
// each run starts a new line.
//
//   BM_Tavrin/baud/registers/bits/cycle_us
//     bits: of a character, 10 for 8N1, 11 for 8E1.
//     cycle_us 0: the host waits for input: while a reply is awaited it
//       sleeps in poll() until bytes arrive on the line (as libmodbus's
//       master sleeps in select()), otherwise it steps again after 100 us;
//       it never spins.
//     cycle_us 1000: the host runs ReadInputs and WriteOutputs once a
//       millisecond, as a PLC cycle does.
//   BM_Libmodbus/baud/registers/bits: modbus_read_registers in a loop.
//
// Counters of each run (with --benchmark_repetitions, their mean, median,
// stddev, min and max):
//   tx_per_s       transactions a second (wall clock)
//   tx_per_cpu_s   transactions per CPU-second of the master's thread (the
//                  slave runs on a thread of its own)
//   limit_per_s    what the line allows a master that keeps the silence
//                  between frames: per transaction, the request and the reply
//                  at `bits` a character, the slave's turnaround as it
//                  measured it, and the master's silence (3.5 characters,
//                  1750 us above 19200 baud) before its next request
//   of_limit       tx_per_s / limit_per_s
//   limit_without_silence_per_s, of_limit_without_silence: the same without
//                  the master's silence (what a master that keeps none could
//                  reach)
//   too_soon       the share of requests that started less than a frame
//                  silence after the end of the previous reply (the slave's
//                  check)
//   turnaround_us  the slave's mean turnaround: request's end to reply's end, less
//                  the reply's line time (its late wake-ups included)
//   failures       transactions that failed
#include <benchmark/benchmark.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "entry_lists.h"
#include "exchange_cycle.h"
#include "framework/driver.h"
#include "port_layer.h"
#include "scripted_slave.h"
#include "spread.h"
#include "test_host.h"
#include "thread_cpu.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kPort = 8;
constexpr uint16_t kErrorWord = 250;
std::string comDir;

int ArgOf(const benchmark::State& state, int index) { return static_cast<int>(state.range(index)); }

// Our slave, number 1, pacing the line.
struct PacedLine {
    PacedLine(uint32_t baud, uint32_t bits) : slave(comDir + "/com8", Config(baud, bits)) {}
    static modbussim::SlaveConfig Config(uint32_t baud, uint32_t bits) {
        modbussim::SlaveConfig config;
        config.baud = baud;
        config.characterBits = bits;
        return config;
    }
    // The slave's counters once it has noted `replies` replies (it notes one
    // just after handing its last byte over, when the master may already be
    // on); as they are after a second when it has not.
    modbussim::SlaveCounters Settled(uint64_t replies) {
        const auto until = Clock::now() + std::chrono::seconds(1);
        modbussim::SlaveCounters counters = slave.Counters();
        while (counters.turnaroundsMeasured < replies && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            counters = slave.Counters();
        }
        return counters;
    }
    modbussim::ScriptedSlave slave;
};

// What one run measured.
struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    uint64_t transactions = 0;
    uint64_t failures = 0;
    modbussim::SlaveCounters before;
    modbussim::SlaveCounters after;
};

// Line times of one transaction, microseconds.
struct LineBudget {
    double requestAndReplyUs;  // both frames at `bits` a character
    double silenceUs;          // the master's silence before its next frame
};

LineBudget BudgetOf(uint32_t baud, uint32_t bits, int registers) {
    const int bytes = 8 + 5 + 2 * registers;
    return {static_cast<double>(bytes) * bits * 1e6 / baud,
            static_cast<double>(modbussim::LineSilenceUs(baud, bits))};
}

void Report(benchmark::State& state, const Run& run, const LineBudget& budget) {
    const uint64_t turnarounds = run.after.turnaroundsMeasured - run.before.turnaroundsMeasured;
    const double turnaroundUs =
        turnarounds == 0
            ? 0.0
            : static_cast<double>(run.after.turnaroundUsTotal - run.before.turnaroundUsTotal) /
                  static_cast<double>(turnarounds);
    const uint64_t tooSoon = run.after.framesTooSoon - run.before.framesTooSoon;
    const double rate = static_cast<double>(run.transactions) / run.seconds;
    const double withoutSilenceUs = budget.requestAndReplyUs + turnaroundUs;
    const double limit = 1e6 / (withoutSilenceUs + budget.silenceUs);
    const double limitWithoutSilence = 1e6 / withoutSilenceUs;
    state.counters["tx_per_s"] = rate;
    state.counters["tx_per_cpu_s"] =
        run.cpuSeconds > 0 ? static_cast<double>(run.transactions) / run.cpuSeconds : 0.0;
    state.counters["limit_per_s"] = limit;
    state.counters["of_limit"] = rate / limit;
    state.counters["limit_without_silence_per_s"] = limitWithoutSilence;
    state.counters["of_limit_without_silence"] = rate / limitWithoutSilence;
    state.counters["too_soon"] = run.transactions == 0 ? 0.0
                                                       : static_cast<double>(tooSoon) /
                                                             static_cast<double>(run.transactions);
    state.counters["turnaround_us"] = turnaroundUs;
    state.counters["failures"] = static_cast<double>(run.failures);
    state.SetItemsProcessed(static_cast<int64_t>(run.transactions));
}

// tavrin in-process, reading `registers` holding registers from slave 1, and
// the host that steps it.
class TavrinHost {
public:
    TavrinHost(uint32_t baud, uint32_t bits, int registers, int cycleUs, int lineFd)
        : cycleUs_(cycleUs), lineFd_(lineFd) {
        record_.port = kPort;
        record_.speed = static_cast<int32_t>(baud);
        record_.parity = bits == 11 ? 'E' : 'N';
        record_.format = 8;
        record_.stop = 1;
        record_.errorWord = kErrorWord;
        tavrin::RequestEntry* read = tavrin::AppendRequest(record_);
        read->numescl = 1;
        read->numfonc = 3;
        read->nbvar = registers;
        read->typevarexe = 4;
        read->timeout = 1000;
        opened_ =
            tavrin::StartExchange(reinterpret_cast<framework::DriverInstance*>(&record_)) == kPort;
        nextCycle_ = Clock::now();
    }
    ~TavrinHost() {
        tavrin::ClosePort(kPort);
        while (tavrin::RemoveEntryAt(record_, tavrin::ListKind::Requests, 0)) {
        }
    }
    bool opened() const { return opened_; }

    // Runs the host until a transaction ends; false when it failed.
    bool Transaction() {
        for (;;) {
            if (cycleUs_ == 0) {
                if (Step(3)) return Succeeded();
                if (record_.expectedLength != 0) {
                    pollfd p{lineFd_, POLLIN, 0};
                    poll(&p, 1, 2);
                } else {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
            } else {
                std::this_thread::sleep_until(nextCycle_);
                const auto cycle = std::chrono::microseconds(cycleUs_);
                nextCycle_ += cycle;
                if (Clock::now() > nextCycle_) nextCycle_ = Clock::now() + cycle;  // fell behind
                const bool readEnded = Step(3);
                const bool writeEnded = Step(4);
                if (readEnded || writeEnded) return Succeeded();
            }
        }
    }

private:
    // One step; true when it ended the transaction under way.
    bool Step(uint32_t command) {
        const bool awaiting = record_.expectedLength != 0;
        tavrin::ExchangeStep(record_, host_.context(), command);
        return awaiting && record_.expectedLength == 0;
    }
    bool Succeeded() {
        const bool ok = host_.Word(kErrorWord) == 0;
        host_.Word(kErrorWord) = 0;
        return ok;
    }

    testsupport::TestHost host_{{.inputs = 256,
                                 .outputs = 256,
                                 .words = 256,
                                 .inputBase = 0,
                                 .outputBase = 512,
                                 .runState = framework::kRunStateRunning,
                                 .recordCalls = false}};
    tavrin::TavrinInstance record_{};
    int cycleUs_;
    int lineFd_;
    bool opened_ = false;
    Clock::time_point nextCycle_;
};

void BM_Tavrin(benchmark::State& state) {
    const auto baud = static_cast<uint32_t>(ArgOf(state, 0));
    const int registers = ArgOf(state, 1);
    const auto bits = static_cast<uint32_t>(ArgOf(state, 2));
    PacedLine line(baud, bits);
    TavrinHost host(baud, bits, registers, ArgOf(state, 3), line.slave.link().slaveFd());
    if (!host.opened()) {
        state.SkipWithError("tavrin cannot open the line");
        return;
    }
    host.Transaction();  // the first one starts the cycle; runs are measured from the next
    Run run;
    run.before = line.Settled(1);
    const auto start = Clock::now();
    const double cpuStart = benchsupport::ThreadCpuSeconds();
    for (auto _ : state) {
        if (!host.Transaction()) ++run.failures;
        ++run.transactions;
    }
    run.cpuSeconds = benchsupport::ThreadCpuSeconds() - cpuStart;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.after = line.Settled(run.before.turnaroundsMeasured + run.transactions - run.failures);
    Report(state, run, BudgetOf(baud, bits, registers));
}

void BM_Libmodbus(benchmark::State& state) {
    const auto baud = static_cast<uint32_t>(ArgOf(state, 0));
    const int registers = ArgOf(state, 1);
    const auto bits = static_cast<uint32_t>(ArgOf(state, 2));
    PacedLine line(baud, bits);
    modbus_t* master = modbus_new_rtu(line.slave.link().linkPath().c_str(), static_cast<int>(baud),
                                      bits == 11 ? 'E' : 'N', 8, 1);
    if (master == nullptr || modbus_set_slave(master, 1) != 0 || modbus_connect(master) != 0) {
        if (master != nullptr) modbus_free(master);
        state.SkipWithError("libmodbus cannot open the line");
        return;
    }
    uint16_t values[MODBUS_MAX_READ_REGISTERS];
    modbus_read_registers(master, 0, registers, values);  // as tavrin's first one
    Run run;
    run.before = line.Settled(1);
    const auto start = Clock::now();
    const double cpuStart = benchsupport::ThreadCpuSeconds();
    for (auto _ : state) {
        if (modbus_read_registers(master, 0, registers, values) != registers) ++run.failures;
        ++run.transactions;
    }
    run.cpuSeconds = benchsupport::ThreadCpuSeconds() - cpuStart;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.after = line.Settled(run.before.turnaroundsMeasured + run.transactions - run.failures);
    modbus_close(master);
    modbus_free(master);
    Report(state, run, BudgetOf(baud, bits, registers));
}

BENCHMARK(BM_Tavrin)
    ->ArgNames({"baud", "registers", "bits", "cycle_us"})
    ->ArgsProduct({{9600, 115200}, {10, 47}, {10, 11}, {0}})
    ->ArgsProduct({{9600, 115200}, {10, 47}, {10}, {1000}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(benchsupport::WithSpread);

BENCHMARK(BM_Libmodbus)
    ->ArgNames({"baud", "registers", "bits"})
    ->ArgsProduct({{9600, 115200}, {10, 47}, {10, 11}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(benchsupport::WithSpread);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    char pattern[] = "/tmp/tavrin-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    comDir = pattern;
    setenv("TERVOLAN_COM_DIR", comDir.c_str(), 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rmdir(comDir.c_str());
    return 0;
}
