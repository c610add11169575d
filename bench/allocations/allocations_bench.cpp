// Heap allocations of the cycle commands (ReadInputs, WriteOutputs,
// ClearOutputs) of the driver libraries themselves, tavrin.so, grl40.so and
// corvane.so, loaded as the reference host loads them and called through
// their DriverEntry, with traffic of every kind:
//   tavrin   modbus-sim on COM9 with a healthy slave, a silent one (time-outs)
//            and one answering exceptions; reads of words and input bits,
//            writes of words and output bits, an initialisation frame and a
//            watch-dog;
//   grl40    grl40-sim on COM1 answering, answering one byte, silent (both
//            time-outs) and answering garbage;
//   corvane  the APPLICOM stand-in with a present equipment, an absent one
//            (the card's time-out, status 33) and one refusing some calls
//            (status 35); one cycle runs before counting starts, in which
//            the stand-in makes each equipment's memory at its first use
//            (the card library's allocation, not the driver's).
// The serial simulators run as child processes, so that their allocations
// are their own; everything in this process is counted (bench/support): the
// driver and its threads (grl40's watcher), the host, the card library.
//
// One iteration is one round: cycles until each kind of traffic (replies,
// time-outs, faulty replies) has come at least once since the round began.
// Counters of a run: allocations (the goal is 0), cycles, replies,
// time_outs, faulty_replies. The program exits 1 when a cycle command
// allocated, when a kind of traffic never came, or when the counter does not
// see allocations (checked at start, and by each library's own Start or
// CreateAndLoad, which allocate). Google Benchmark's flags apply.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "allocation_counter.h"
#include "framework/host_abi.h"
#include "refhost/driver_library.h"
#include "simulator_process.h"
#include "test_host.h"

#if !defined(TAVRIN_LIBRARY) || !defined(GRL40_LIBRARY) || !defined(CORVANE_LIBRARY) || \
    !defined(APPLICOM_LIBRARY) || !defined(MODBUS_SIM) || !defined(GRL40_SIM)
#error "the libraries and simulators are named by the build"
#endif

namespace {

using Clock = std::chrono::steady_clock;

std::string g_workDir;
bool g_failed = false;

struct Traffic {
    uint64_t replies = 0;
    uint64_t timeouts = 0;
    uint64_t faulty = 0;
    bool All() const { return replies > 0 && timeouts > 0 && faulty > 0; }
};

// One driver's library, simulator and traffic.
class Rig {
public:
    virtual ~Rig() = default;
    // Empty when ready, else what went wrong.
    virtual std::string Setup() = 0;
    // One host cycle, its traffic tallied; the number of commands it made.
    virtual uint32_t Cycle(Traffic& traffic) = 0;
};

// A driver library loaded by the reference host's loader, its use number 1
// and a test host that records nothing.
class DriverUse {
public:
    DriverUse(const char* path, const testsupport::TestHostConfig& config,
              std::string parameterFile)
        : file_(std::move(parameterFile)) {
        if (library_.Load(path)) host_.emplace(config, library_.Entry());
    }
    bool Loaded() const { return host_.has_value(); }
    int32_t Call(uint32_t command) {
        return library_.Entry()(1, command, host_->context(), &slot_, file_.c_str());
    }
    // The command's result, and whether the counter saw it allocate.
    int32_t CallAllocating(uint32_t command, bool* allocated) {
        const uint64_t before = benchsupport::HeapAllocations();
        const int32_t result = Call(command);
        *allocated = benchsupport::HeapAllocations() > before;
        return result;
    }
    testsupport::TestHost& host() { return *host_; }
    std::string Error() const { return library_.Error(); }

private:
    refhost::DriverLibrary library_;
    std::optional<testsupport::TestHost> host_;
    framework::DriverSlot slot_{};
    std::string file_;
};

const testsupport::TestHostConfig kHostConfig{.inputs = 64,
                                              .outputs = 64,
                                              .words = 256,
                                              .inputBase = 0,
                                              .outputBase = 512,
                                              .runState = framework::kRunStateRunning,
                                              .recordCalls = false};

std::string WriteFile(const std::string& name, const char* text) {
    const std::string path = g_workDir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// --- tavrin ------------------------------------------------------------------

constexpr uint16_t kTavrinErrorWord = 250;

class TavrinRig : public Rig {
public:
    std::string Setup() override {
        if (!sim_.Start(MODBUS_SIM, {"--com-dir", g_workDir, "--port", "9", "--slave", "1",
                                     "--slave", "2:silent", "--slave", "3:exception:code=2"}) ||
            !sim_.WaitFor("modbus-sim:", 5000)) {
            return "modbus-sim does not start";
        }
        // Slave 1: input registers (0x1000 + i) into words 0-9, holding
        // registers into input bits 0-31, words 60-69 and outputs 0-31 written;
        // slave 2 silent (time-out 20 ms); slave 3 answers exception 2.
        const std::string file =
            WriteFile("tavrin.ini",
                      "[halbrun_drvio]\n"
                      "tavrin_pc32_port_1=9\ntavrin_pc32_speed_1=19200\n"
                      "tavrin_pc32_parity_1=N\ntavrin_pc32_format_1=8\n"
                      "tavrin_pc32_stop_1=1\nhalbrun_word_1=250\n"
                      "tavrin_pc32_nbamorce_1=1\ntavrin_pc32_amorceescl_1_0=1\n"
                      "tavrin_pc32_amorcefonc_1_0=6\n"
                      "tavrin_pc32_amorcetimeout_1_0=500\n"
                      "tavrin_pc32_amorcetrame_1_0=00050001\n"
                      "tavrin_pc32_nbwd_1=1\ntavrin_pc32_wdescl_1_0=1\n"
                      "tavrin_pc32_wdfonc_1_0=16\ntavrin_pc32_wdtimeout_1_0=500\n"
                      "tavrin_pc32_wdperiode_1_0=0\n"
                      "tavrin_pc32_wdtrame_1_0=0006000102ABCD\n"
                      "tavrin_pc32_nbrequete_1=6\n"
                      "tavrin_pc32_numescl_1_0=1\ntavrin_pc32_numfonc_1_0=4\n"
                      "tavrin_pc32_varexe_1_0=0\ntavrin_pc32_typevarexe_1_0=4\n"
                      "tavrin_pc32_varescl_1_0=0\ntavrin_pc32_nbvar_1_0=10\n"
                      "tavrin_pc32_timeout_1_0=500\n"
                      "tavrin_pc32_numescl_1_1=1\ntavrin_pc32_numfonc_1_1=3\n"
                      "tavrin_pc32_varexe_1_1=0\ntavrin_pc32_typevarexe_1_1=0\n"
                      "tavrin_pc32_varescl_1_1=0\ntavrin_pc32_nbvar_1_1=32\n"
                      "tavrin_pc32_timeout_1_1=500\n"
                      "tavrin_pc32_numescl_1_2=2\ntavrin_pc32_numfonc_1_2=3\n"
                      "tavrin_pc32_varexe_1_2=20\ntavrin_pc32_typevarexe_1_2=4\n"
                      "tavrin_pc32_varescl_1_2=0\ntavrin_pc32_nbvar_1_2=4\n"
                      "tavrin_pc32_timeout_1_2=20\n"
                      "tavrin_pc32_numescl_1_3=3\ntavrin_pc32_numfonc_1_3=3\n"
                      "tavrin_pc32_varexe_1_3=40\ntavrin_pc32_typevarexe_1_3=4\n"
                      "tavrin_pc32_varescl_1_3=0\ntavrin_pc32_nbvar_1_3=4\n"
                      "tavrin_pc32_timeout_1_3=500\n"
                      "tavrin_pc32_numescl_1_4=1\ntavrin_pc32_numfonc_1_4=16\n"
                      "tavrin_pc32_varexe_1_4=60\ntavrin_pc32_typevarexe_1_4=4\n"
                      "tavrin_pc32_varescl_1_4=100\ntavrin_pc32_nbvar_1_4=10\n"
                      "tavrin_pc32_timeout_1_4=500\n"
                      "tavrin_pc32_numescl_1_5=1\ntavrin_pc32_numfonc_1_5=16\n"
                      "tavrin_pc32_varexe_1_5=0\ntavrin_pc32_typevarexe_1_5=1\n"
                      "tavrin_pc32_varescl_1_5=200\ntavrin_pc32_nbvar_1_5=32\n"
                      "tavrin_pc32_timeout_1_5=500\n");
        use_.emplace(TAVRIN_LIBRARY, kHostConfig, file);
        if (!use_->Loaded()) return "tavrin does not load: " + use_->Error();
        bool allocated = false;
        if (use_->CallAllocating(framework::CreateAndLoad, &allocated) != 0) {
            return "tavrin's CreateAndLoad failed";
        }
        if (!allocated) return "the counter did not see tavrin.so allocate its request lists";
        if (use_->Call(framework::Start) != 9) return "tavrin does not open COM9";
        return {};
    }
    ~TavrinRig() override {
        if (use_ && use_->Loaded()) {
            use_->Call(framework::Stop);
            use_->Call(framework::Close);
        }
    }
    uint32_t Cycle(Traffic& traffic) override {
        ++cycles_;
        use_->Call(cycles_ % 50 == 0 ? framework::ClearOutputs : framework::ReadInputs);
        use_->Call(framework::WriteOutputs);
        testsupport::TestHost& host = use_->host();
        for (uint32_t i = 0; i < 64; ++i) host.SetOutput(i, (cycles_ >> 4 & 1) != (i & 1));
        uint16_t& error = host.Word(kTavrinErrorWord);
        if (error == 0xFFFF) ++traffic.timeouts;
        if (error == 0xFFFD) ++traffic.faulty;
        error = 0;
        if (host.Word(1) != 0) {  // input register 1 of slave 1 arrived
            ++traffic.replies;
            host.Word(1) = 0;
        }
        usleep(100);
        return 2;
    }

private:
    benchsupport::SimulatorProcess sim_;
    std::optional<DriverUse> use_;
    uint64_t cycles_ = 0;
};

// --- grl40 -------------------------------------------------------------------

class Grl40Rig : public Rig {
public:
    std::string Setup() override {
        if (!sim_.Start(GRL40_SIM,
                        {"--com-dir", g_workDir, "--port", "1", "--quiet", "--inputs", "0x2A55"}) ||
            !sim_.WaitFor("ready", 5000)) {
            return "grl40-sim does not start";
        }
        use_.emplace(GRL40_LIBRARY, kHostConfig, WriteFile("grl40.ini", "[halbrun_drvio]\n"));
        if (!use_->Loaded()) return "grl40 does not load: " + use_->Error();
        if (use_->Call(framework::CreateDefault) != 0) return "grl40's CreateDefault failed";
        bool allocated = false;
        if (use_->CallAllocating(framework::Start, &allocated) != 0) {
            return "grl40 does not find the box on COM1";
        }
        if (!allocated) return "the counter did not see grl40.so start its watcher thread";
        return {};
    }
    ~Grl40Rig() override {
        if (use_ && use_->Loaded()) {
            use_->Call(framework::Stop);
            use_->Call(framework::Close);
        }
    }
    // A round: eight answered exchanges, then one answered with one byte,
    // one unanswered, one answered with garbage.
    uint32_t Cycle(Traffic& traffic) override {
        static const char* const kModes[] = {"normal",   "normal", "normal", "normal",
                                             "normal",   "normal", "normal", "normal",
                                             "one-byte", "silent", "garbage"};
        const char* mode = kModes[step_ % (sizeof kModes / sizeof kModes[0])];
        ++step_;
        SetMode(mode);
        testsupport::TestHost& host = use_->host();
        for (uint32_t i = 0; i < 15; ++i) host.SetOutput(i, ((step_ >> i) & 1) != 0);
        uint32_t commands = 2;
        use_->Call(framework::WriteOutputs);
        if (step_ % 7 == 0) {
            use_->Call(framework::ClearOutputs);
            ++commands;
        }
        use_->Call(framework::ReadInputs);
        if (mode[0] == 'g') {
            ++traffic.faulty;  // three bytes instead of two: the link has no check
        } else if (host.Input(15)) {
            ++traffic.replies;
        } else {
            ++traffic.timeouts;
        }
        return commands;
    }

private:
    void SetMode(const char* mode) {
        if (mode == mode_) return;
        char command[32];
        std::snprintf(command, sizeof command, "mode %s", mode);
        if (!sim_.Send(command) || !sim_.WaitFor(command, 2000)) g_failed = true;
        mode_ = mode;
    }

    benchsupport::SimulatorProcess sim_;
    std::optional<DriverUse> use_;
    uint64_t step_ = 0;
    const char* mode_ = "normal";
};

// --- corvane -----------------------------------------------------------------

constexpr uint16_t kCorvaneStatusWords[] = {40, 41, 42, 43, 50, 51, 52};
constexpr uint16_t kStatusUnwritten = 0x7777;

class CorvaneRig : public Rig {
public:
    std::string Setup() override {
        setenv("TERVOLAN_APPLICOM_LIBRARY", APPLICOM_LIBRARY, 1);
        setenv("TERVOLAN_APPLICOM_SCENARIO",
               WriteFile("corvane.scenario",
                         "channel 0 memory\n"
                         "set 0 1 word 0 100 200 300\n"
                         "absent 0 7\n"
                         "fail readword 0 2 35 every 2\n"
                         "fail writeword 0 2 35 every 3\n")
                   .c_str(),
               1);
        // Reads: words of equipment 1 into words 0-3, of the absent 7 into
        // word 4, of 2 into words 5-6, bits of 1 into inputs 0-15; writes:
        // words 20-21 to 1, outputs 0-15 to 1, word 20 to 2.
        const std::string file = WriteFile("corvane.ini",
                                           "[halbrun_drvio]\n"
                                           "corvane_pc32_read_1_0=10,0,1,4,0,5,0,65535,0,5,40\n"
                                           "corvane_pc32_read_1_1=10,0,7,1,0,5,4,65535,0,5,41\n"
                                           "corvane_pc32_read_1_2=10,0,2,2,0,5,5,65535,0,5,42\n"
                                           "corvane_pc32_read_1_3=1,0,1,16,100,0,0,65535,0,5,43\n"
                                           "corvane_pc32_write_1_0=7,0,1,2,10,5,20,65535,0,5,50\n"
                                           "corvane_pc32_write_1_1=1,0,1,16,100,1,0,65535,0,5,51\n"
                                           "corvane_pc32_write_1_2=7,0,2,1,12,5,20,65535,0,5,52\n");
        use_.emplace(CORVANE_LIBRARY, kHostConfig, file);
        if (!use_->Loaded()) return "corvane does not load: " + use_->Error();
        if (use_->Call(framework::CreateAndLoad) != 0) return "corvane's CreateAndLoad failed";
        bool allocated = false;
        if (use_->CallAllocating(framework::Start, &allocated) != 0) {
            return "corvane's Start failed";
        }
        if (!allocated) return "the counter did not see corvane.so load the card library";
        // The stand-in makes an equipment's memory at its first use: the card
        // library's own allocation, made before counting starts.
        Traffic ignored;
        Cycle(ignored);
        return {};
    }
    ~CorvaneRig() override {
        if (use_ && use_->Loaded()) {
            use_->Call(framework::Stop);
            use_->Call(framework::Close);
        }
    }
    uint32_t Cycle(Traffic& traffic) override {
        ++cycles_;
        testsupport::TestHost& host = use_->host();
        for (uint16_t word : kCorvaneStatusWords) host.Word(word) = kStatusUnwritten;
        host.Word(20) = static_cast<uint16_t>(cycles_);
        use_->Call(framework::ReadInputs);
        use_->Call(cycles_ % 10 == 0 ? framework::ClearOutputs : framework::WriteOutputs);
        for (uint16_t word : kCorvaneStatusWords) {
            const uint16_t status = host.Word(word);
            if (status == 0) ++traffic.replies;
            if (status == 33) ++traffic.timeouts;
            if (status == 35) ++traffic.faulty;
        }
        return 2;
    }

private:
    std::optional<DriverUse> use_;
    uint64_t cycles_ = 0;
};

// --- the benchmarks ------------------------------------------------------------

// The rig of the benchmark that runs, made at its first run and kept for the
// next ones; a test host reaches the latest one made, so one rig at a time.
std::unique_ptr<Rig> g_rig;

// nullptr with *error set when the rig cannot be made.
template <class R>
R* TheRig(std::string* error) {
    static std::string setupError;
    if (R* rig = dynamic_cast<R*>(g_rig.get())) return rig;
    if (setupError.empty()) {
        g_rig.reset();
        auto rig = std::make_unique<R>();
        setupError = rig->Setup();
        if (setupError.empty()) g_rig = std::move(rig);
    }
    *error = setupError;
    return dynamic_cast<R*>(g_rig.get());
}

template <class R>
void CycleAllocations(benchmark::State& state) {
    std::string error;
    Rig* rig = TheRig<R>(&error);
    if (rig == nullptr) {
        g_failed = true;
        state.SkipWithError(error.c_str());
        return;
    }
    Traffic total;
    uint64_t commands = 0;
    bool complete = true;
    const uint64_t before = benchsupport::HeapAllocations();
    for (auto _ : state) {
        Traffic round;
        const auto start = Clock::now();
        while (!round.All() && Clock::now() - start < std::chrono::seconds(20)) {
            commands += rig->Cycle(round);
        }
        complete = complete && round.All();
        total.replies += round.replies;
        total.timeouts += round.timeouts;
        total.faulty += round.faulty;
    }
    const uint64_t allocations = benchsupport::HeapAllocations() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["replies"] = static_cast<double>(total.replies);
    state.counters["time_outs"] = static_cast<double>(total.timeouts);
    state.counters["faulty_replies"] = static_cast<double>(total.faulty);
    if (allocations != 0) {
        g_failed = true;
        state.SkipWithError("the cycle commands allocated on the heap");
    } else if (!complete) {
        g_failed = true;
        state.SkipWithError("a kind of traffic never came within 20 s");
    }
}

void BM_Tavrin(benchmark::State& state) { CycleAllocations<TavrinRig>(state); }
void BM_Grl40(benchmark::State& state) { CycleAllocations<Grl40Rig>(state); }
void BM_Corvane(benchmark::State& state) { CycleAllocations<CorvaneRig>(state); }

BENCHMARK(BM_Tavrin)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grl40)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Corvane)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (const std::string misses = benchsupport::AllocationCounterMisses(); !misses.empty()) {
        std::fprintf(stderr, "allocations_bench: the allocation counter does not see: %s\n",
                     misses.c_str());
        return 1;
    }
    char pattern[] = "/tmp/allocations-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    g_workDir = pattern;
    setenv("TERVOLAN_COM_DIR", g_workDir.c_str(), 1);
    setenv("TERVOLAN_INI_DIR", g_workDir.c_str(), 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The drivers stop and close, the simulators end.
    g_rig.reset();
    for (const char* name : {"tavrin.ini", "grl40.ini", "corvane.ini", "corvane.scenario"}) {
        std::remove((g_workDir + "/" + name).c_str());
    }
    rmdir(g_workDir.c_str());
    if (g_failed) std::fprintf(stderr, "allocations_bench: FAILED\n");
    return g_failed ? 1 : 0;
}
