// modbus-sim: our scriptable Modbus RTU slave on a pseudo-terminal linked as
// <dir>/com<n>, with a chosen misbehaviour and line pacing.
//   modbus-sim --dir /tmp/coms --port 3 --behaviour exception --baud 9600
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "scripted_slave.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Scriptable Modbus RTU slave on a pseudo-terminal"};
    const char* envDir = std::getenv("TERVOLAN_COM_DIR");
    std::string dir = envDir != nullptr ? envDir : ".";
    int port = 1;
    int slave = 1;
    std::string behaviour = "normal";
    modbussim::SlaveConfig config;
    int durationMs = 0;
    app.add_option("--dir", dir, "directory of the com<n> link (default $TERVOLAN_COM_DIR)");
    app.add_option("--port", port, "n of the com<n> link")->check(CLI::Range(1, 9));
    app.add_option("--slave", slave, "slave number")->check(CLI::Range(0, 255));
    app.add_option("--behaviour", behaviour,
                   "normal, exception, other-slave, split, byte-by-byte, garbage, bad-crc, "
                   "silent, extra-bytes");
    app.add_option("--exception-code", config.exceptionCode);
    app.add_option("--other-slave", config.otherSlave);
    app.add_option("--parts", config.partSizes, "part sizes of a split reply")->delimiter(',');
    app.add_option("--gap", config.partGapMs, "ms between parts");
    app.add_option("--garbage", config.garbageLength, "bytes of garbage or extra bytes");
    app.add_option("--delay", config.delayMs, "reply this many ms late");
    app.add_option("--baud", config.baud, "pace the line at this baud rate (0: no pacing)");
    app.add_option("--duration", durationMs, "stop after so many ms (0: at SIGINT/SIGTERM)");
    CLI11_PARSE(app, argc, argv);
    if (!modbussim::ParseBehaviour(behaviour, &config.behaviour)) {
        std::fprintf(stderr, "modbus-sim: unknown behaviour %s\n", behaviour.c_str());
        return 2;
    }
    config.slave = static_cast<uint8_t>(slave);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try {
        modbussim::ScriptedSlave sim(ptycom::ComLinkPath(dir, port), config);
        for (int i = 0; i < 256; ++i) {
            sim.SetInput(static_cast<uint16_t>(i), static_cast<uint16_t>(0x1000 + i));
            sim.SetHolding(static_cast<uint16_t>(i), static_cast<uint16_t>(0x2000 + i));
        }
        std::printf("modbus-sim: slave %d on %s (%s), %s\n", slave, sim.link().linkPath().c_str(),
                    sim.link().slaveName().c_str(), modbussim::BehaviourName(config.behaviour));
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        while (!stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (durationMs > 0 &&
                std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(durationMs)) {
                break;
            }
        }
        const modbussim::SlaveCounters counters = sim.Counters();
        std::printf("modbus-sim: %llu requests, %llu replies, %llu bad frames\n",
                    static_cast<unsigned long long>(counters.requests),
                    static_cast<unsigned long long>(counters.replies),
                    static_cast<unsigned long long>(counters.badFrames));
        if (config.baud != 0 && counters.silencesMeasured > 0) {
            std::printf(
                "modbus-sim: %llu silences between frames, %llu shorter than 3.5 characters, "
                "shortest %lld us\n",
                static_cast<unsigned long long>(counters.silencesMeasured),
                static_cast<unsigned long long>(counters.framesTooSoon),
                static_cast<long long>(counters.shortestSilenceUs));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "modbus-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
