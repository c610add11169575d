// modbus-sim: our scriptable Modbus RTU slaves on a pseudo-terminal linked as
// <com-dir>/com<port>: one slave, or several on one line, each with its own
// registers and misbehaviour.
//   modbus-sim --com-dir /tmp/coms --port 3 --slave 1 --slave 2:silent
//              --slave 3:exception:code=2 --baud 19200
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scripted_slave.h"
#include "slave_definition.h"

namespace {

// Set by the signal handler and by the command thread on "quit", and read by the main loop every
// 10 ms; it is atomic because three contexts touch it.
std::atomic<bool> stopRequested{false};

// Only stores the flag; the main loop notices it on its next wake-up and still prints the summary.
void OnSignal(int) { stopRequested = true; }

const char* const kFooter = R"(Slaves (--slave, repeatable; default one slave, number 1):
  N[:behaviour][:key=value]...   e.g. 1   2:silent   3:exception:code=2
                                 4:normal:delay=40   5:split:parts=1+7:gap=30
  keys: code (exception code), other (slave number of other-slave replies),
        parts (sizes joined by +), gap (ms), garbage (bytes), delay (ms);
  what a slave leaves out comes from --behaviour, --exception-code, ... below.
  Every slave has its own registers: holding register i starts at 0x2000 + i,
  input register i at 0x1000 + i (i below 256).

Behaviours: normal, exception, other-slave, split, byte-by-byte, garbage,
bad-crc, silent, extra-bytes.

Commands on standard input, one a line:
  status                     requests and replies per slave, line counters
  set N BEHAVIOUR            slave N behaves so from its next request
  delay N MS                 slave N answers MS ms late
  quit                       end (as SIGINT or SIGTERM do)

Environment:
  TERVOLAN_COM_DIR   default of --com-dir (one of the two is needed: nothing
                     is written into the current directory unasked).)";

// Builds the whole status as one string and prints it with a single printf, so a reader gets
// exactly one line per command. Each slave contributes its number, current behaviour, requests and
// replies; the line-wide counters follow, taken from Counters() with no slave number.
void PrintStatus(const modbussim::ScriptedSlave& sim) {
    std::ostringstream out;
    out << "status";
    for (const uint8_t slave : sim.SlaveNumbers()) {
        const modbussim::SlaveCounters c = sim.Counters(slave);
        // The unary plus promotes the uint8_t slave number to int, so the stream prints digits
        // rather than a character.
        out << " slave " << +slave << " " << modbussim::BehaviourName(sim.Config(slave).behaviour)
            << " requests=" << c.requests << " replies=" << c.replies << ";";
    }
    const modbussim::SlaveCounters line = sim.Counters();
    out << " bad-frames=" << line.badFrames << " wrong-speed=" << line.wrongSpeed;
    if (line.silencesMeasured > 0) {
        out << " silences=" << line.silencesMeasured << " too-soon=" << line.framesTooSoon
            << " shortest-us=" << line.shortestSilenceUs;
    }
    // The integer mean is guarded against a zero count: 4 turnarounds totalling 15000 us print
    // 3750.
    if (line.turnaroundsMeasured > 0) {
        out << " turnaround-mean-us="
            << line.turnaroundUsTotal / static_cast<int64_t>(line.turnaroundsMeasured)
            << " turnaround-longest-us=" << line.longestTurnaroundUs;
    }
    std::printf("%s\n", out.str().c_str());
    std::fflush(stdout);
}

// One command line; false for "quit".
bool RunCommand(const std::string& text, modbussim::ScriptedSlave& sim) {
    std::istringstream in(text);
    std::string word, value;
    int slave = -1;
    in >> word;
    // A blank line leaves word empty and a line starting with '#' is a comment; both are passed
    // over silently and keep the command loop going.
    if (word.empty() || word[0] == '#') return true;
    if (word == "quit" || word == "exit") return false;
    if (word == "status") {
        PrintStatus(sim);
        return true;
    }
    in >> slave >> value;
    const std::vector<uint8_t> numbers = sim.SlaveNumbers();
    // A missing N leaves slave at -1 and a non-numeric one makes the extraction store 0, so in
    // both cases known is false and the command ends on the error line.
    const bool known =
        slave > 0 && std::find(numbers.begin(), numbers.end(), slave) != numbers.end();
    // This is read before known is checked, but used only in branches that require it. SetConfig
    // writes back every field of this copy, so "set" keeps the delay and "delay" keeps the
    // behaviour.
    modbussim::SlaveConfig config = sim.Config(slave);
    if (word == "set" && known && modbussim::ParseBehaviour(value, &config.behaviour)) {
        sim.SetConfig(config);
        std::printf("slave %d %s\n", slave, value.c_str());
    } else if (word == "delay" && known && !value.empty() &&
               value.find_first_not_of("0123456789") == std::string::npos) {
        config.delayMs = static_cast<uint32_t>(std::stoul(value));
        sim.SetConfig(config);
        std::printf("slave %d delay %u\n", slave, config.delayMs);
    } else {
        std::printf("error: %s (commands: status, set N BEHAVIOUR, delay N MS, quit)\n",
                    text.c_str());
    }
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Scriptable Modbus RTU slaves on a pseudo-terminal"};
    app.footer(kFooter);
    const char* envDir = std::getenv("TERVOLAN_COM_DIR");
    std::string comDir = envDir != nullptr ? envDir : "";
    int port = 1;
    std::vector<std::string> slaveDefinitions;
    std::string behaviour = "normal";
    // Fallback settings for every slave: each --slave definition takes from here whatever keys it
    // leaves out, and --baud and --framing are stored here as well.
    modbussim::SlaveConfig defaults;
    modbussim::LineConfig line;
    int durationMs = 0;
    int animateMs = 0;
    std::string framing = "8N1";
    app.add_option("--com-dir", comDir, "directory of the com<n> link (default $TERVOLAN_COM_DIR)");
    app.add_option("--port", port, "n of the com<n> link (default 1)")->check(CLI::Range(1, 255));
    // Lets one --slave option carry several definitions, each becoming one slave on the line.
    app.add_option("--slave", slaveDefinitions, "a slave on the line, N[:behaviour][:key=value]...")
        ->take_all();
    app.add_option("--behaviour", behaviour, "default behaviour of the slaves (normal)");
    app.add_option("--exception-code", defaults.exceptionCode, "default exception code (2)");
    app.add_option("--other-slave", defaults.otherSlave,
                   "default slave number of other-slave replies (99)");
    app.add_option("--parts", defaults.partSizes, "default part sizes of a split reply (4,4)")
        ->delimiter(',');
    app.add_option("--gap", defaults.partGapMs, "default ms between parts (20)");
    app.add_option("--garbage", defaults.garbageLength,
                   "default bytes of garbage or extra bytes (10)");
    app.add_option("--delay", defaults.delayMs, "default: reply this many ms late (0)");
    app.add_option("--baud", defaults.baud,
                   "pace the line at this baud rate and check the silence before every frame "
                   "(0: no pacing)");
    app.add_option("--framing", framing,
                   "characters on a paced line: 8N1 (10 bits, the default), 8E1, 8O1, 8N2 "
                   "(11 bits), ...");
    app.add_option("--only-at-baud", line.onlyAtBaud,
                   "serve only while the port is set to this speed (0: any)");
    app.add_option("--animate", animateMs,
                   "every so many ms, input register i of every slave := counter + i (0: off)");
    app.add_option("--duration", durationMs, "stop after so many ms (0: at SIGINT/SIGTERM)");
    CLI11_PARSE(app, argc, argv);
    // There is no fallback to the current directory: without one the program stops with exit code
    // 2 before creating anything.
    if (comDir.empty()) {
        std::fprintf(stderr, "modbus-sim: give --com-dir or set TERVOLAN_COM_DIR\n");
        return 2;
    }
    // FramingBits counts the bits a character takes on the wire, start bit included: "8N1" gives
    // 10 and "8E1" gives 11; 0 marks text it cannot read.
    defaults.characterBits = modbussim::FramingBits(framing);
    if (defaults.characterBits == 0) {
        std::fprintf(stderr, "modbus-sim: framing %s is not like 8N1, 8E1, 8O1 or 8N2\n",
                     framing.c_str());
        return 2;
    }
    // Stored into defaults before the definitions below are parsed, so a definition that names no
    // behaviour inherits this one.
    if (!modbussim::ParseBehaviour(behaviour, &defaults.behaviour)) {
        std::fprintf(stderr, "modbus-sim: unknown behaviour %s\n", behaviour.c_str());
        return 2;
    }
    if (slaveDefinitions.empty()) slaveDefinitions.push_back("1");
    std::vector<modbussim::SlaveConfig> slaves;
    for (const std::string& definition : slaveDefinitions) {
        modbussim::SlaveConfig config;
        std::string error;
        // The first bad definition ends the program with exit code 2 and the parser's message,
        // before any slave starts.
        if (!modbussim::ParseSlaveDefinition(definition, defaults, &config, &error)) {
            std::fprintf(stderr, "modbus-sim: %s\n", error.c_str());
            return 2;
        }
        slaves.push_back(config);
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try {
        // The constructor starts the serving thread and throws on a duplicate slave number or a
        // link it cannot create; the catch below turns that into exit code 1.
        modbussim::ScriptedSlave sim(ptycom::ComLinkPath(comDir, port), slaves, line);
        for (const modbussim::SlaveConfig& config : slaves) {
            // Gives every slave the start values promised in the help text, for addresses 0 to
            // 255. The serving thread already runs, so a request arriving meanwhile may see
            // earlier values.
            for (int i = 0; i < 256; ++i) {
                sim.SetInput(config.slave, static_cast<uint16_t>(i),
                             static_cast<uint16_t>(0x1000 + i));
                sim.SetHolding(config.slave, static_cast<uint16_t>(i),
                               static_cast<uint16_t>(0x2000 + i));
            }
        }
        std::string list;
        for (const modbussim::SlaveConfig& config : slaves) {
            list += (list.empty() ? "" : ", ") + std::string("slave ") +
                    std::to_string(config.slave) + " " + modbussim::BehaviourName(config.behaviour);
        }
        std::printf("modbus-sim: %s on %s (%s)\n", list.c_str(), sim.link().linkPath().c_str(),
                    sim.link().slaveName().c_str());
        std::fflush(stdout);
        // Captures sim by reference and is the only reader of standard input. "quit" stops the
        // program; end of input only ends this thread and leaves the slaves serving.
        std::thread commands([&sim] {
            std::string text;
            while (std::getline(std::cin, text)) {
                if (!RunCommand(text, sim)) {
                    stopRequested = true;
                    return;
                }
            }
        });
        commands.detach();  // may stay blocked on standard input until exit
        const auto start = std::chrono::steady_clock::now();
        auto lastAnimate = start;
        uint16_t counter = 0;
        while (!stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = std::chrono::steady_clock::now();
            if (durationMs > 0 && now - start >= std::chrono::milliseconds(durationMs)) break;
            // Each tick raises counter and writes counter + i into input register i of every
            // slave, wrapping in uint16_t. For example, after the third tick register 5 holds 8.
            if (animateMs > 0 && now - lastAnimate >= std::chrono::milliseconds(animateMs)) {
                lastAnimate = now;
                ++counter;
                for (const modbussim::SlaveConfig& config : slaves) {
                    for (int i = 0; i < 256; ++i) {
                        sim.SetInput(config.slave, static_cast<uint16_t>(i),
                                     static_cast<uint16_t>(counter + i));
                    }
                }
            }
        }
        // The summary is read while sim still exists, before the end of the try block destroys it
        // and stops its serving thread.
        for (const modbussim::SlaveConfig& config : slaves) {
            const modbussim::SlaveCounters c = sim.Counters(config.slave);
            std::printf("modbus-sim: slave %d: %llu requests, %llu replies\n", config.slave,
                        static_cast<unsigned long long>(c.requests),
                        static_cast<unsigned long long>(c.replies));
        }
        const modbussim::SlaveCounters counters = sim.Counters();
        std::printf("modbus-sim: %llu bad frames, %llu requests at another speed\n",
                    static_cast<unsigned long long>(counters.badFrames),
                    static_cast<unsigned long long>(counters.wrongSpeed));
        // Silences are measured only on a paced line, so this line is skipped at --baud 0 and also
        // when no second frame ever came.
        if (defaults.baud != 0 && counters.silencesMeasured > 0) {
            std::printf(
                "modbus-sim: %llu silences between frames, %llu shorter than 3.5 characters, "
                "shortest %lld us\n",
                static_cast<unsigned long long>(counters.silencesMeasured),
                static_cast<unsigned long long>(counters.framesTooSoon),
                static_cast<long long>(counters.shortestSilenceUs));
        }
        if (counters.turnaroundsMeasured > 0) {
            std::printf(
                "modbus-sim: turnaround from request to reply: mean %lld us, longest %lld us\n",
                static_cast<long long>(counters.turnaroundUsTotal /
                                       static_cast<int64_t>(counters.turnaroundsMeasured)),
                static_cast<long long>(counters.longestTurnaroundUs));
        }
        // Needed because std::_Exit below ends the process without flushing stdio buffers.
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "modbus-sim: %s\n", e.what());
        return 1;
    }
    // Ends the process at once, without exit handlers, whatever the detached command thread is
    // doing; the error paths above return normally instead.
    std::_Exit(0);  // the command thread may still wait on standard input
}
