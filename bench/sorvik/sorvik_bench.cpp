// One sorvik cycle (ReadInputs, then WriteOutputs) with 128 digital input
// modules, 128 digital output modules, 32 analog input and 32 analog output
// groups: the network of a full card.
//
//   simulated_card  through the simulated SV-PC card (sim/svpc) behind the
//                   host's card bus;
//   plain_card      through a plain memory card that is always ready (no
//                   simulator work): the driver's own time per cycle, with the
//                   host's service and bit functions;
//   bare_calls      the fair peer: the same host service and bit calls, with
//                   the same arguments, made directly without the driver (what
//                   any implementation of the cycle must pay).
//
// Counters per cycle: service_calls (the host's count of HostService calls)
// beside minimum (the cycle's own count: one status handshake of two reads
// and a write, the state and message-flag reads, two code-6 calls, one read
// or write per digital module and two 4-byte blocks per analog group), bit8
// calls, and allocs (the malloc family and operator new on every thread; the
// simulated card's own command log allocates now and then, the driver never:
// the program exits 1 when plain_card or bare_calls allocated, or when the
// counter misses a kind of allocation). After the run: the driver's CPU time
// over the peer's, and the simulator's share (medians of the repetitions).
//
// Google Benchmark's flags apply (--benchmark_filter, --benchmark_min_time,
// --benchmark_repetitions, ...). Run it from the release preset:
// build/release/bench/sorvik/sorvik-bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "card_access.h"
#include "cpu_medians.h"
#include "framework/driver.h"
#include "platform/clock.h"
#include "sorvik_instance.h"
#include "spread.h"
#include "svpc/io_space_bus.h"
#include "svpc/tick_source.h"
#include "test_host.h"

namespace {

constexpr uint32_t kInstance = 1;
constexpr int32_t kBase = 0x300;
constexpr uint32_t kDigitalModules = 128;
constexpr uint32_t kAnalogGroups = 32;
constexpr uint16_t kWordErr = 200;
constexpr uint16_t kWordInp = 300;
constexpr uint16_t kWordOut = 500;
// Status handshake (2 reads, the code), state, message flag; two code-6 calls;
// a read per digital input, a write per digital output; two blocks per group.
constexpr uint64_t kMinimumServiceCalls = 5 + 2 + kDigitalModules * 2 + kAnalogGroups * 2 * 2;

// A card that is always ready: plain memory, the command register reads 0
// and takes nothing, the ready register reads 0xFF.
class ReadyCard final : public refhost::CardBus {
public:
    uint8_t ReadByte(uint32_t address) override {
        address &= 0xFFFF;
        if (address == kCommand) return 0;
        if (address == kReady) return sorvik::kReadyValue;
        return memory_[address];
    }
    void WriteByte(uint32_t address, uint8_t value) override {
        address &= 0xFFFF;
        if (address != kCommand) memory_[address] = value;
    }

private:
    static constexpr uint32_t kCommand = sorvik::CardAddress(kBase, sorvik::kCommandRegister);
    static constexpr uint32_t kReady = sorvik::CardAddress(kBase, sorvik::kReadyRegister);
    std::vector<uint8_t> memory_ = std::vector<uint8_t>(0x10000, 0);
};

// The driver's ticks and sleeps on the card's simulated clock, for the start.
class SimulatedTicks final : public platform::TickClock {
public:
    explicit SimulatedTicks(svpc::SimulatedClock& clock) : clock_(clock) {}
    uint32_t TickCount() override { return clock_.ReadTick(); }
    void SleepMs(uint32_t ms) override { clock_.Sleep(ms); }

private:
    svpc::SimulatedClock& clock_;
};

// 8-bit calls counted on their way to the test host's functions.
framework::SetBits8Fn hostSetBits8 = nullptr;
framework::GetBits8Fn hostGetBits8 = nullptr;
uint64_t bit8Calls = 0;
uint32_t TV_CDECL CountedSetBits8(uint32_t index, uint32_t byte) {
    ++bit8Calls;
    return hostSetBits8(index, byte);
}
uint32_t TV_CDECL CountedGetBits8(uint32_t index, uint8_t* out) {
    ++bit8Calls;
    return hostGetBits8(index, out);
}

svpc::CardSetup FullCard() {
    svpc::CardSetup setup;
    setup.installed.stations[0] = svpc::kPresentStation;
    for (uint32_t m = 0; m < 256; ++m) setup.installed.modules[m] = m < 128 ? 0x11 : 0x22;
    for (uint8_t m = 0; m < 128; ++m) {
        setup.digitalInputs[m] = svpc::FieldInput::Fixed(m);
        setup.analogInputs[m] = svpc::FieldInput::Fixed(1000u + m);
    }
    setup.startMs = 100;
    return setup;
}

// One started instance on the full card; the start runs on the simulated
// clock, the cycles on the system's.
struct Rig {
    Rig() {
        framework::LibraryLoaded(nullptr);
        clock.SetAdvancePerRead(1);
        std::string error;
        if (bus.AddCard(kBase, FullCard(), &error) == nullptr) {
            std::fprintf(stderr, "card: %s\n", error.c_str());
        }
        framework::HostContext* context = host.context();
        hostSetBits8 = context->setBits8;
        hostGetBits8 = context->getBits8;
        context->setBits8 = &CountedSetBits8;
        context->getBits8 = &CountedGetBits8;
        host.Call(kInstance, framework::CreateDefault);
        sorvik::SorvikInstance& use =
            sorvik::Record(framework::InstanceAt(*host.Host().TableIndex(kInstance)));
        use.nbstation = 2;
        use.confstation[0] = 0xF0;
        for (uint32_t m = 0; m < 256; ++m) use.confmodule[m] = m < 128 ? 0x11 : 0x22;
        use.worderr = kWordErr;
        use.wordinp = kWordInp;
        use.wordout = kWordOut;
        platform::SetTickClock(&ticks);
        started = host.Call(kInstance, framework::Start);
        platform::SetTickClock(nullptr);
        slot = *host.Host().Slot(kInstance);
    }

    uint64_t ServiceCalls() {
        uint64_t n = 0;
        for (uint32_t code = 0; code <= 8; ++code) n += host.Host().Services().CallCount(code);
        return n;
    }
    void Cycle() {
        DriverEntry(kInstance, framework::ReadInputs, host.context(), &slot,
                    host.ParameterFile().c_str());
        DriverEntry(kInstance, framework::WriteOutputs, host.context(), &slot,
                    host.ParameterFile().c_str());
    }

    svpc::SimulatedClock clock{0};
    SimulatedTicks ticks{clock};
    svpc::IoSpaceBus bus{clock};
    ReadyCard plain;
    testsupport::TestHost host{{.inputs = 1024,
                                .outputs = 1024,
                                .words = 1024,
                                .inputBase = 0,
                                .outputBase = 1024,
                                .runState = framework::kRunStateRunning,
                                .bus = &bus,
                                .recordCalls = false}};
    framework::DriverSlot slot{};
    int32_t started = -1;
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

bool g_failed = false;

// The peer's input and output functions, run by the host through code 6.
int32_t TV_CDECL PeerInputs(framework::DriverInstance*) {
    framework::HostContext* c = TheRig().host.context();
    uint8_t byte = 0;
    uint32_t index = c->inputBase;
    for (uint32_t m = 0; m < kDigitalModules; ++m) {
        c->HostService(framework::ReadCardByte, sorvik::CardAddress(kBase, m),
                       reinterpret_cast<uintptr_t>(&byte), 0);
        index = c->setBits8(index, byte);
    }
    uint8_t low[4];
    uint8_t high[4];
    for (uint32_t g = 0; g < kAnalogGroups; ++g) {
        c->HostService(framework::ReadCardBlock, sorvik::CardAddress(kBase, 128 + 4 * g),
                       reinterpret_cast<uintptr_t>(low), 4);
        c->HostService(framework::ReadCardBlock, sorvik::CardAddress(kBase, 384 + 4 * g),
                       reinterpret_cast<uintptr_t>(high), 4);
        for (uint32_t k = 0; k < 4; ++k) {
            c->words[kWordInp + 4 * g + k] = static_cast<uint16_t>(low[k] | (high[k] << 8));
        }
    }
    return 0;
}

int32_t TV_CDECL PeerOutputs(framework::DriverInstance*) {
    framework::HostContext* c = TheRig().host.context();
    uint8_t byte = 0;
    uint32_t index = c->outputBase;
    for (uint32_t m = 0; m < kDigitalModules; ++m) {
        index = c->getBits8(index, &byte);
        c->HostService(framework::WriteCardByte, sorvik::CardAddress(kBase, 256 + m),
                       reinterpret_cast<uintptr_t>(&byte), 0);
    }
    uint8_t low[4];
    uint8_t high[4];
    for (uint32_t g = 0; g < kAnalogGroups; ++g) {
        for (uint32_t k = 0; k < 4; ++k) {
            const uint16_t value = c->words[kWordOut + 4 * g + k];
            low[k] = static_cast<uint8_t>(value);
            high[k] = static_cast<uint8_t>(value >> 8);
        }
        c->HostService(framework::WriteCardBlock, sorvik::CardAddress(kBase, 512 + 4 * g),
                       reinterpret_cast<uintptr_t>(low), 4);
        c->HostService(framework::WriteCardBlock, sorvik::CardAddress(kBase, 640 + 4 * g),
                       reinterpret_cast<uintptr_t>(high), 4);
    }
    return 0;
}

void PeerCycle() {
    framework::HostContext* c = TheRig().host.context();
    uint8_t byte = 0;
    const auto at = reinterpret_cast<uintptr_t>(&byte);
    c->HostService(framework::ReadCardByte, sorvik::CardAddress(kBase, 1023), at, 0);
    c->HostService(framework::ReadCardByte, sorvik::CardAddress(kBase, 968), at, 0);
    uint8_t code = sorvik::kStatusRefresh;
    c->HostService(framework::WriteCardByte, sorvik::CardAddress(kBase, 1023),
                   reinterpret_cast<uintptr_t>(&code), 0);
    c->HostService(framework::ReadCardByte, sorvik::CardAddress(kBase, 1019), at, 0);
    c->words[kWordErr] = byte;
    c->HostService(framework::ReadCardByte, sorvik::CardAddress(kBase, 1004), at, 0);
    c->HostService(framework::RunInstanceFunction, reinterpret_cast<uintptr_t>(&PeerInputs), 0, 0);
    c->HostService(framework::RunInstanceFunction, reinterpret_cast<uintptr_t>(&PeerOutputs), 0, 0);
}

// mayAllocate: false where an allocation is a fault (no simulator in the
// way).
void Measure(benchmark::State& state, refhost::CardBus& bus, void (*cycle)(), bool mayAllocate) {
    Rig& rig = TheRig();
    if (rig.started != 0) {
        state.SkipWithError("Start did not succeed");
        return;
    }
    rig.host.Host().Services().SetBus(bus);
    const uint64_t calls = rig.ServiceCalls();
    const uint64_t bits = bit8Calls;
    const uint64_t allocations = benchsupport::HeapAllocations();
    for (auto _ : state) cycle();
    const uint64_t allocated = benchsupport::HeapAllocations() - allocations;
    const double n = static_cast<double>(state.iterations());
    state.counters["service_calls"] = static_cast<double>(rig.ServiceCalls() - calls) / n;
    state.counters["minimum"] = static_cast<double>(kMinimumServiceCalls);
    state.counters["bit8_calls"] = static_cast<double>(bit8Calls - bits) / n;
    state.counters["allocs"] = static_cast<double>(allocated) / n;
    if (allocated != 0 && !mayAllocate) {
        g_failed = true;
        state.SkipWithError("the cycle allocated on the heap");
    }
}

void BM_SimulatedCard(benchmark::State& state) {
    Measure(
        state, TheRig().bus, [] { TheRig().Cycle(); }, true);
}
void BM_PlainCard(benchmark::State& state) {
    Measure(
        state, TheRig().plain, [] { TheRig().Cycle(); }, false);
}
void BM_BareCalls(benchmark::State& state) { Measure(state, TheRig().plain, &PeerCycle, false); }
BENCHMARK(BM_SimulatedCard)->Name("simulated_card")->Apply(benchsupport::WithSpread);
BENCHMARK(BM_PlainCard)->Name("plain_card")->Apply(benchsupport::WithSpread);
BENCHMARK(BM_BareCalls)->Name("bare_calls")->Apply(benchsupport::WithSpread);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (const std::string misses = benchsupport::AllocationCounterMisses(); !misses.empty()) {
        std::fprintf(stderr, "sorvik-bench: the allocation counter does not see: %s\n",
                     misses.c_str());
        return 1;
    }
    benchsupport::CpuMedians collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    const double simulated = collector.Median("simulated_card");
    const double plain = collector.Median("plain_card");
    const double bare = collector.Median("bare_calls");
    if (plain > 0 && bare > 0) {
        std::printf(
            "driver per cycle (CPU, median): %.0f ns, the same host calls alone %.0f ns: "
            "ratio %.2f\n",
            plain, bare, plain / bare);
    }
    if (simulated > 0 && plain > 0) {
        std::printf(
            "through the simulated card: %.0f ns per cycle (the simulator's share %.0f ns)\n",
            simulated, simulated - plain);
    }
    return g_failed ? 1 : 0;
}
