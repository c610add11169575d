// grl40-sim: serves a simulated GRL40 box on a pseudo-terminal linked as
// <com-dir>/com<port>, until SIGINT, SIGTERM or the command "quit".
//
// Commands on standard input, one a line (end of input leaves it serving):
//   inputs V          inputs word (decimal or 0x..; bits 0-14, bit 15 sent as given)
//   delay MS          answer MS milliseconds late
//   mode M            normal | one-byte | silent | garbage
//   pace on|off       9600-baud timing of the answers
//   walk MS|off       a walking input bit, moved every MS milliseconds
//   unplug | plug     remove the device (pty closed, link removed) / create it again
//   status            print counters and settings
//   quit
#include <signal.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "box_simulator.h"

namespace {

// Serialises output from the main thread, the command thread and the observer running on the
// serving thread.
std::mutex printMutex;

// Each line is flushed at once, so a process reading through a pipe sees the "ready" line and
// command answers without delay.
void Say(const std::string& line) {
    std::lock_guard<std::mutex> lock(printMutex);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Eight characters hold "0x", four hex digits and the terminator; a 16-bit value never needs more,
// e.g. 0x1234.
std::string Hex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// Base 0 accepts decimal, 0x hex and leading-0 octal. Empty text, trailing characters ("12ms") and
// values above 0xFFFF are rejected; "0x8001" gives 32769.
bool ParseWord(const std::string& text, uint16_t* value) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || v > 0xFFFFu) return false;
    *value = static_cast<uint16_t>(v);
    return true;
}

// A walking input bit (0 to 14), moved at a fixed period; off when the period is 0.
class InputWalker {
public:
    // Holds a reference: in main, sim is declared before the walker and so outlives it.
    explicit InputWalker(grl40sim::BoxSimulator& sim) : sim_(sim) {}
    ~InputWalker() { SetPeriod(0); }

    // Bumping generation_ ends the running Run, whose wait predicate sees the change, and that
    // thread is joined before a new one starts, so at most one walker thread exists. A period of 0
    // only stops it.
    void SetPeriod(uint32_t periodMs) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            periodMs_ = periodMs;
            generation_++;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (periodMs > 0) thread_ = std::thread([this] { Run(); });
    }

private:
    // Holds mutex_ except while waiting. The walk restarts at bit 0 on every SetPeriod.
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        const uint64_t generation = generation_;
        // The inputs go 0x0001, 0x0002, ... 0x4000 and then back to 0x0001; bit 15 is never set.
        for (int bit = 0;; bit = (bit + 1) % 15) {
            sim_.SetInputs(static_cast<uint16_t>(1u << bit));
            if (wake_.wait_for(lock, std::chrono::milliseconds(periodMs_),
                               [&] { return generation_ != generation; })) {
                return;
            }
        }
    }

    grl40sim::BoxSimulator& sim_;
    std::mutex mutex_;
    std::condition_variable wake_;
    uint32_t periodMs_ = 0;
    uint64_t generation_ = 0;
    std::thread thread_;
};

// Counters, Config and Plugged each lock separately, so the line may mix values from slightly
// different moments.
void PrintStatus(const grl40sim::BoxSimulator& sim) {
    const grl40sim::SimCounters c = sim.Counters();
    const grl40sim::SimConfig cfg = sim.Config();
    std::ostringstream out;
    out << "status plugged=" << (sim.Plugged() ? 1 : 0) << " requests=" << c.requests
        << " replies=" << c.replies << " outputs=" << Hex(c.lastOutputs)
        << " inputs=" << Hex(cfg.inputs) << " mode=" << grl40sim::ModeName(cfg.mode)
        << " delay=" << cfg.delayMs << " pace=" << (cfg.pace9600 ? "on" : "off")
        << " stale=" << c.staleBytes << " bad=" << c.badFrames;
    Say(out.str());
}

// One command line; false for "quit".
bool RunCommand(const std::string& line, grl40sim::BoxSimulator& sim, InputWalker& walker) {
    // Only the first two words are read; anything after them is ignored.
    std::istringstream in(line);
    std::string word, arg;
    in >> word >> arg;
    if (word.empty() || word[0] == '#') return true;
    uint16_t value = 0;
    if (word == "quit" || word == "exit") return false;
    // The walker is stopped first so it does not overwrite the value just set. An unparsable value
    // falls through to "unknown command".
    if (word == "inputs" && ParseWord(arg, &value)) {
        walker.SetPeriod(0);
        sim.SetInputs(value);
        Say("inputs " + Hex(value));
    } else if (word == "delay" && ParseWord(arg, &value)) {
        // ParseWord limits the delay to 0-65535 ms.
        sim.SetDelayMs(value);
        Say("delay " + std::to_string(value));
    } else if (word == "mode") {
        grl40sim::ReplyMode mode{};
        if (!grl40sim::ParseMode(arg, &mode)) {
            Say("error: mode normal|one-byte|silent|garbage");
            return true;
        }
        sim.SetMode(mode);
        Say(std::string("mode ") + grl40sim::ModeName(mode));
    } else if (word == "pace" && (arg == "on" || arg == "off")) {
        sim.SetPacing(arg == "on");
        Say("pace " + arg);
    } else if (word == "walk") {
        // Any argument that is not a number also turns walking off; the argument is echoed as
        // typed.
        walker.SetPeriod(arg == "off" || !ParseWord(arg, &value) ? 0 : value);
        Say("walk " + arg);
    } else if (word == "unplug") {
        // "unplugged" is printed whatever Unplug returns.
        sim.Unplug();
        Say("unplugged");
    } else if (word == "plug") {
        std::string error;
        if (sim.Plug(&error)) {
            Say("plugged " + sim.LinkPath() + " -> " + sim.SlavePath());
        } else {
            Say("error: " + error);
        }
    } else if (word == "status") {
        PrintStatus(sim);
    } else {
        Say("error: unknown command: " + line);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Simulated GRL40 interface box on a pseudo-terminal"};
    app.footer(R"(Commands on standard input, one a line (end of input leaves it serving):
  inputs V          inputs word (decimal or 0x..; bits 0-14, bit 15 sent as given)
  delay MS          answer MS milliseconds late
  mode M            normal | one-byte | silent | garbage
  pace on|off       9600-baud timing of the answers
  walk MS|off       a walking input bit, moved every MS milliseconds
  unplug | plug     remove the device (pty closed, link removed) / create it again
  status            print counters and settings
  quit              end (as SIGINT, SIGTERM or SIGHUP do)

Environment:
  TERVOLAN_COM_DIR   default of --com-dir (one of the two is needed: nothing is
                     written into the current directory unasked).)");
    grl40sim::SimConfig config;
    std::string inputsText = "0";
    std::string modeText = "normal";
    uint32_t walkMs = 0;
    bool logRequests = false;
    bool quiet = false;
    // Read before parsing, so --com-dir given on the command line overrides the environment.
    const char* envDir = std::getenv("TERVOLAN_COM_DIR");
    if (envDir != nullptr) config.comDir = envDir;
    app.add_option("--com-dir", config.comDir,
                   "directory of the link com<port> (default: $TERVOLAN_COM_DIR)");
    app.add_option("--port", config.portNumber, "n of the com<n> link (default 2)")
        ->check(CLI::Range(1, 255));
    app.add_option("--inputs", inputsText, "inputs word, decimal or 0x..");
    app.add_option("--delay", config.delayMs, "answer this many milliseconds late");
    app.add_option("--mode", modeText, "normal | one-byte | silent | garbage");
    app.add_flag("--pace", config.pace9600, "answer with 9600-baud timing (1.04 ms a byte)");
    app.add_option("--walk", walkMs, "walk one input bit, moving every this many ms");
    app.add_flag("--log-requests", logRequests, "print every request, not only output changes");
    app.add_flag("--quiet", quiet, "print only the ready line and command answers");
    CLI11_PARSE(app, argc, argv);

    if (config.comDir.empty()) {
        std::fprintf(stderr, "grl40-sim: give --com-dir or set TERVOLAN_COM_DIR\n");
        return 2;
    }
    // Parsed after CLI11 because both options are taken as text; exit status 2 marks a usage
    // error.
    if (!ParseWord(inputsText, &config.inputs) || !grl40sim::ParseMode(modeText, &config.mode)) {
        std::fprintf(stderr, "grl40-sim: bad --inputs or --mode\n");
        return 2;
    }

    // Signals are taken by sigwait below; block them before any thread starts.
    sigset_t signals;
    // Blocked before any thread starts, so every thread inherits the mask and only sigwait in main
    // receives these signals.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Ignored so that writing to a closed pipe or terminal returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    grl40sim::BoxSimulator sim(config);
    std::atomic<bool> haveOutputs{false};
    std::atomic<uint16_t> lastOutputs{0};
    sim.SetObserver([&](uint16_t outputs, uint64_t ordinal) {
        if (quiet) return;
        // The first request always prints, because haveOutputs starts false; after that, a request
        // prints only when its outputs differ from the previous ones, unless --log-requests is
        // given.
        const bool changed =
            !haveOutputs.exchange(true) || lastOutputs.exchange(outputs) != outputs;
        if (changed || logRequests) {
            Say("request " + std::to_string(ordinal) + " outputs " + Hex(outputs));
        }
    });
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "grl40-sim: %s\n", error.c_str());
        return 1;
    }
    Say("ready " + sim.LinkPath() + " -> " + sim.SlavePath());

    InputWalker walker(sim);
    if (walkMs > 0) walker.SetPeriod(walkMs);

    // "quit" sends SIGTERM to the process so that it ends through the same sigwait path as the
    // signals.
    std::thread commands([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!RunCommand(line, sim, walker)) {
                kill(getpid(), SIGTERM);
                return;
            }
        }
    });
    commands.detach();  // may stay blocked on standard input until exit

    int received = 0;
    sigwait(&signals, &received);
    // The walker is stopped before the simulator, so no SetInputs runs during the shutdown.
    walker.SetPeriod(0);
    if (!quiet) PrintStatus(sim);
    sim.Stop();
    return 0;
}
