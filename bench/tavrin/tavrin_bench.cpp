// Figures of the tavrin exchange, printed as ratios in one run:
//  1. transactions per second of the driver stepped as fast as possible
//     against a libmodbus slave, over those of libmodbus's own blocking
//     master reading the same registers from the same slave;
//  2. line efficiency against our slave pacing its bytes at 9600 and 115200
//     baud with a host cycle of 1 ms: transactions per second achieved over
//     the limit that the line time of request and reply sets (the bytes
//     alone, and the bytes with the 3.5 characters of silence that end each
//     frame, which the slave waits for before it answers);
//  3. the cost of an idle step (nothing due), and the heap allocations made
//     by the cycle commands (operator new counted on the host's thread).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "entry_lists.h"
#include "exchange_cycle.h"
#include "framework/driver.h"
#include "libmodbus_slave.h"
#include "platform/clock.h"
#include "port_layer.h"
#include "scripted_slave.h"
#include "test_host.h"

// Allocations made on a thread that counts them.
namespace {
thread_local bool countAllocations = false;
thread_local uint64_t allocations = 0;
}  // namespace

// Kept out of line: the replacements pair malloc with free.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (countAllocations) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

// A host with 256 words and 256 bits of each kind, recording nothing (the
// allocation count includes what the host does during a call).
struct Host {
    testsupport::TestHost host{{.inputs = 256,
                                .outputs = 256,
                                .words = 256,
                                .inputBase = 0,
                                .outputBase = 512,
                                .runState = framework::kRunStateRunning,
                                .recordCalls = false}};
    framework::HostContext* context() { return host.context(); }
};

void RemoveRequests(tavrin::TavrinInstance& record) {
    while (tavrin::CountEntries(record, tavrin::ListKind::Requests) > 0) {
        tavrin::RemoveEntryAt(record, tavrin::ListKind::Requests, 0);
    }
}

std::string comDir;

// An instance reading `registers` holding registers from slave 1 on port.
struct ReadInstance {
    ReadInstance(int32_t port, int32_t registers) {
        record.port = port;
        record.speed = 9600;
        record.parity = 'N';
        record.format = 8;
        record.stop = 1;
        record.errorWord = 250;
        tavrin::RequestEntry* read = tavrin::AppendRequest(record);
        read->numescl = 1;
        read->numfonc = 3;
        read->nbvar = registers;
        read->typevarexe = 4;
        read->timeout = 1000;
        tavrin::StartExchange(reinterpret_cast<framework::DriverInstance*>(&record));
    }
    ~ReadInstance() {
        tavrin::ClosePort(record.port);
        RemoveRequests(record);
    }
    tavrin::TavrinInstance record{};
};

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// How the host loop spends the time between two steps: not at all (spin),
// or, while a reply is awaited and nothing has arrived, asleep until the line
// has input (as libmodbus's master sleeps in select). The host watches the
// line through a descriptor of its own on the same terminal.
enum class Pause { Spin, Wait };
const char* PauseName(Pause pause) { return pause == Pause::Spin ? "spin" : "wait for input"; }
void Pace(Pause pause, int watchFd, const tavrin::TavrinInstance& record) {
    if (pause != Pause::Wait || record.expectedLength == 0) return;
    pollfd p{watchFd, POLLIN, 0};
    poll(&p, 1, 2);
}

// 1. The driver flat out against libmodbus's master, same slave, same read.
//    The two take turns, `rounds` times each; the best round of each counts,
//    which keeps the figure steady on a machine busy with other work.
double TavrinRate(modbussim::LibmodbusSlave& slave, double seconds, int registers, Pause pause) {
    Host host;
    ReadInstance instance(7, registers);
    const int watchFd = open(slave.link().linkPath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    const uint64_t before = slave.Served();
    const auto start = Clock::now();
    while (Seconds(start) < seconds) {
        tavrin::ExchangeStep(instance.record, host.context(), 3);
        Pace(pause, watchFd, instance.record);
    }
    const double rate = static_cast<double>(slave.Served() - before) / Seconds(start);
    // Finish the transaction under way, so that its reply is not left on the
    // line for the other master.
    const auto end = Clock::now();
    while (instance.record.expectedLength != 0 && Seconds(end) < 0.5) {
        tavrin::ExchangeStep(instance.record, host.context(), 3);
    }
    close(watchFd);
    if (host.host.Word(250) != 0)
        std::printf("  (tavrin reported error 0x%04X)\n", host.host.Word(250));
    return rate;
}

double LibmodbusRate(modbussim::LibmodbusSlave& slave, double seconds, int registers) {
    modbus_t* master = modbus_new_rtu(slave.link().linkPath().c_str(), 9600, 'N', 8, 1);
    if (master == nullptr) return 0;
    modbus_set_slave(master, 1);
    if (modbus_connect(master) != 0) {
        modbus_free(master);
        return 0;
    }
    modbus_flush(master);
    uint16_t values[MODBUS_MAX_READ_REGISTERS];
    uint64_t done = 0;
    const auto start = Clock::now();
    while (Seconds(start) < seconds) {
        if (modbus_read_registers(master, 0, registers, values) == registers) ++done;
    }
    const double rate = static_cast<double>(done) / Seconds(start);
    modbus_close(master);
    modbus_free(master);
    return rate;
}

void CompareWithLibmodbus(double seconds, int registers, Pause pause, int rounds = 4) {
    modbussim::LibmodbusSlave slave(comDir + "/com7", 1, 100);
    double tavrinRate = 0;
    double libmodbusRate = 0;
    for (int round = 0; round < rounds; ++round) {
        tavrinRate = std::max(tavrinRate, TavrinRate(slave, seconds / rounds, registers, pause));
        libmodbusRate = std::max(libmodbusRate, LibmodbusRate(slave, seconds / rounds, registers));
    }
    std::printf(
        "  %2d registers, host loop %-14s: tavrin %7.0f /s, libmodbus %7.0f /s, "
        "ratio %.2f\n",
        registers, PauseName(pause), tavrinRate, libmodbusRate,
        libmodbusRate > 0 ? tavrinRate / libmodbusRate : 0.0);
}

// 2. Our slave pacing the line; the host steps ReadInputs and WriteOutputs
//    once a millisecond.
void LineEfficiency(uint32_t baud, int registers, double seconds) {
    modbussim::SlaveConfig config;
    config.baud = baud;
    modbussim::ScriptedSlave slave(comDir + "/com8", config);
    Host host;
    ReadInstance instance(8, registers);
    const uint64_t before = slave.Counters().replies;
    const auto start = Clock::now();
    auto next = start;
    while (Seconds(start) < seconds) {
        tavrin::ExchangeStep(instance.record, host.context(), 3);
        tavrin::ExchangeStep(instance.record, host.context(), 4);
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
    }
    const double achieved = static_cast<double>(slave.Counters().replies - before) / Seconds(start);
    const int lineBytes = 8 + 5 + 2 * registers;
    const double limit = static_cast<double>(baud) / 10.0 / lineBytes;
    // With the 3.5 characters of silence that end each frame on the line.
    const double framedLimit = static_cast<double>(baud) / 10.0 / (lineBytes + 7);
    std::printf(
        "  %6u baud, %2d registers (%3d bytes): %6.1f /s; line time %6.1f /s: %.3f; "
        "with frame silences %6.1f /s: %.3f\n",
        baud, registers, lineBytes, achieved, limit, achieved / limit, framedLimit,
        achieved / framedLimit);
}

// 3b. Heap allocations of the cycle commands through DriverEntry, with
//     traffic of every kind flowing.
void CountAllocations(uint32_t cycles) {
    modbussim::LibmodbusSlave slave(comDir + "/com9", 1, 100);
    const std::string params = comDir + "/bench.ini";
    std::ofstream(params) << "[halbrun_drvio]\n"
                             "tavrin_pc32_port_1=9\ntavrin_pc32_speed_1=19200\n"
                             "tavrin_pc32_parity_1=N\ntavrin_pc32_format_1=8\n"
                             "tavrin_pc32_stop_1=1\nhalbrun_word_1=250\n"
                             "tavrin_pc32_nbamorce_1=1\ntavrin_pc32_amorceescl_1_0=1\n"
                             "tavrin_pc32_amorcefonc_1_0=6\ntavrin_pc32_amorcetimeout_1_0=500\n"
                             "tavrin_pc32_amorcetrame_1_0=00050001\n"
                             "tavrin_pc32_nbwd_1=1\ntavrin_pc32_wdescl_1_0=1\n"
                             "tavrin_pc32_wdfonc_1_0=16\ntavrin_pc32_wdtimeout_1_0=500\n"
                             "tavrin_pc32_wdperiode_1_0=0\n"
                             "tavrin_pc32_wdtrame_1_0=0006000102ABCD\n"
                             "tavrin_pc32_nbrequete_1=3\n"
                             "tavrin_pc32_numescl_1_0=1\ntavrin_pc32_numfonc_1_0=3\n"
                             "tavrin_pc32_varexe_1_0=0\ntavrin_pc32_typevarexe_1_0=4\n"
                             "tavrin_pc32_varescl_1_0=0\ntavrin_pc32_nbvar_1_0=10\n"
                             "tavrin_pc32_timeout_1_0=500\n"
                             "tavrin_pc32_numescl_1_1=1\ntavrin_pc32_numfonc_1_1=4\n"
                             "tavrin_pc32_varexe_1_1=0\ntavrin_pc32_typevarexe_1_1=0\n"
                             "tavrin_pc32_varescl_1_1=0\ntavrin_pc32_nbvar_1_1=32\n"
                             "tavrin_pc32_timeout_1_1=500\n"
                             "tavrin_pc32_numescl_1_2=1\ntavrin_pc32_numfonc_1_2=16\n"
                             "tavrin_pc32_varexe_1_2=0\ntavrin_pc32_typevarexe_1_2=1\n"
                             "tavrin_pc32_varescl_1_2=20\ntavrin_pc32_nbvar_1_2=32\n"
                             "tavrin_pc32_timeout_1_2=500\n";
    Host host;
    framework::DriverSlot slot{};
    if (DriverEntry(1, framework::CreateAndLoad, host.context(), &slot, params.c_str()) != 0 ||
        DriverEntry(1, framework::Start, host.context(), &slot, params.c_str()) != 9) {
        std::printf("  cannot create and start an instance\n");
        return;
    }
    const uint64_t before = slave.Served();
    countAllocations = true;
    allocations = 0;
    for (uint32_t i = 0; i < cycles; ++i) {
        const uint32_t command = i % 50 == 49 ? framework::ClearOutputs
                                 : i % 2 == 0 ? framework::ReadInputs
                                              : framework::WriteOutputs;
        DriverEntry(1, command, host.context(), &slot, params.c_str());
        if (i % 4 == 3) usleep(100);
    }
    countAllocations = false;
    std::printf("  %u cycle commands, %llu transactions served: %llu heap allocations\n", cycles,
                static_cast<unsigned long long>(slave.Served() - before),
                static_cast<unsigned long long>(allocations));
    DriverEntry(1, framework::Stop, host.context(), &slot, params.c_str());
    DriverEntry(1, framework::Close, host.context(), &slot, params.c_str());
}

// 3a. One step with nothing due: a read pass over `requests` requests whose
//     period has not elapsed (the pass is crossed, and the cycle goes round).
void BM_IdleStep(benchmark::State& state) {
    Host host;
    tavrin::TavrinInstance record{};
    record.port = 0;
    record.started = 1;
    record.phase = 1;
    for (int64_t i = 0; i < state.range(0); ++i) {
        tavrin::RequestEntry* e = tavrin::AppendRequest(record);
        e->numfonc = i % 2 == 0 ? 3 : 16;
        e->periode = 0x7FFFFFFF;
        e->lastSent = platform::TickCount();
    }
    for (auto _ : state) {
        tavrin::ExchangeStep(record, host.context(), 3);
        benchmark::DoNotOptimize(record.phase);
    }
    RemoveRequests(record);
}
BENCHMARK(BM_IdleStep)->Arg(0)->Arg(16)->Arg(256);

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/tavrin-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    comDir = pattern;
    setenv("TERVOLAN_COM_DIR", comDir.c_str(), 1);
    const double seconds = argc > 1 && argv[1][0] != '-' ? std::atof(argv[1]) : 2.0;

    std::printf(
        "1. Transactions/s, reads from a libmodbus slave on a pseudo-terminal "
        "(goal: ratio >= 1.0)\n");
    for (Pause pause : {Pause::Spin, Pause::Wait}) {
        CompareWithLibmodbus(seconds, 10, pause);
        CompareWithLibmodbus(seconds, 47, pause);
    }
    std::printf(
        "2. Line efficiency, our slave pacing 10 bits a byte, host cycle 1 ms "
        "(goal: >= 0.95 at 9600)\n");
    LineEfficiency(9600, 10, seconds * 2);
    LineEfficiency(9600, 47, seconds * 2);
    LineEfficiency(115200, 10, seconds);
    LineEfficiency(115200, 47, seconds);
    std::printf("3. Cycle commands (goal: 0 allocations)\n");
    CountAllocations(20000);
    std::printf("   Idle step, nothing due (ns a step for 0, 16, 256 requests):\n");
    std::fflush(stdout);
    int benchArgc = 1;
    benchmark::Initialize(&benchArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove((comDir + "/bench.ini").c_str());
    rmdir(comDir.c_str());
    return 0;
}
