// SaveParameters of one tavrin instance holding n requests, through the real
// driver library (tavrin.so natively, tavrin.dio under Wine) loaded as a host
// loads it, each save into a fresh parameter file (so every key is written).
//
// Natively a Google Benchmark program (its flags apply: --benchmark_filter,
// --benchmark_repetitions, ...), for 10, 100 and 1000 requests: the cost per
// request stays flat, and 1000 requests take one rewrite of the file.
// On Windows (no Google Benchmark there) a plain program that times the save
// of 1000 requests `--repetitions` times (default 5) and prints each time and
// the median; every profile write is then the system's own call.
//
//   tavrin-save-bench [--driver <library>] [benchmark flags | --repetitions n]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/host_abi.h"
#include "platform/library.h"

#if !defined(_WIN32)
#include <benchmark/benchmark.h>
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kInstance = 3;

std::string libraryPath = TAVRIN_LIBRARY_PATH;
fs::path workDir;

// A parameter file with `requests` requests, every field of each different.
std::string WriteSettings(int requests) {
    const std::string path = (workDir / ("settings_" + std::to_string(requests) + ".ini")).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[halbrun_drvio]\r\ntavrin_pc32_port_3=0\r\ntavrin_pc32_speed_3=19200\r\n"
           "tavrin_pc32_parity_3=E\r\ntavrin_pc32_format_3=8\r\ntavrin_pc32_stop_3=1\r\n"
           "halbrun_word_3=40\r\ntavrin_pc32_nbrequete_3="
        << requests << "\r\n";
    const char* fields[] = {"numescl", "numfonc", "varexe",  "typevarexe",
                            "varescl", "nbvar",   "periode", "timeout"};
    for (int i = 0; i < requests; ++i) {
        for (int f = 0; f < 8; ++f) {
            out << "tavrin_pc32_" << fields[f] << "_3_" << i << "=" << (i * 8 + f) % 251 << "\r\n";
        }
    }
    return path;
}

// The driver with one instance loaded from a settings file.
class Driver {
public:
    bool Open(int requests) {
        if (!library_.Load(libraryPath.c_str())) {
            std::fprintf(stderr, "cannot load %s: %s\n", libraryPath.c_str(),
                         library_.Error().c_str());
            return false;
        }
        if (library_.Resolve("DriverEntry", &entry_) != platform::LibraryResult::Ok) return false;
        const std::string settings = WriteSettings(requests);
        return entry_(kInstance, 0xFFFE, &context_, &slot_, settings.c_str()) == 0;
    }
    // One save into a fresh file; the result of SaveParameters.
    int32_t SaveInto(const std::string& path) {
        fs::remove(path);
        return entry_(kInstance, 0xFFFC, &context_, &slot_, path.c_str());
    }
    ~Driver() {
        if (entry_ != nullptr) entry_(kInstance, 0xFFFF, &context_, &slot_, "unused.ini");
    }

private:
    platform::Library library_;
    DriverEntryFn entry_ = nullptr;
    framework::HostContext context_{};
    framework::DriverSlot slot_{};
};

}  // namespace

#if !defined(_WIN32)

namespace {

void BM_SaveRequests(benchmark::State& state) {
    Driver driver;
    if (!driver.Open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("cannot load the driver or its settings");
        return;
    }
    const std::string path = (workDir / "saved.ini").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        state.ResumeTiming();
        if (driver.SaveInto(path) != 0) state.SkipWithError("SaveParameters failed");
    }
    state.counters["per_request"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveRequests)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    int repetitions = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--driver") == 0 && i + 1 < argc) {
            libraryPath = argv[++i];
        } else if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            repetitions = std::max(1, std::atoi(argv[++i]));
        } else {
            rest.push_back(argv[i]);
        }
    }
    workDir = fs::temp_directory_path() /
              ("tavrin_save_bench_" + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(workDir);
    // No port is ever opened; natively no host INI file of the machine is read.
#if !defined(_WIN32)
    setenv("TERVOLAN_INI_DIR", workDir.c_str(), 1);
    setenv("TERVOLAN_COM_DIR", workDir.c_str(), 1);
    int benchArgc = static_cast<int>(rest.size());
    benchmark::Initialize(&benchArgc, rest.data());
    const bool badArguments = benchmark::ReportUnrecognizedArguments(benchArgc, rest.data());
    if (!badArguments) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)repetitions;
#else
    int status = 0;
    {
        Driver driver;
        if (!driver.Open(1000)) {
            status = 1;
        } else {
            const std::string path = (workDir / "saved.ini").string();
            std::vector<double> seconds;
            for (int r = 0; r < repetitions; ++r) {
                const auto start = Clock::now();
                const int32_t result = driver.SaveInto(path);
                seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
                std::printf("save of 1000 requests: %.3f s (result %d)\n", seconds.back(),
                            static_cast<int>(result));
                if (result != 0) status = 1;
            }
            std::sort(seconds.begin(), seconds.end());
            std::printf("median of %d: %.3f s\n", repetitions, seconds[seconds.size() / 2]);
        }
    }
#endif
    std::error_code ignored;
    fs::remove_all(workDir, ignored);
#if defined(_WIN32)
    return status;
#else
    return badArguments ? 1 : 0;
#endif
}
