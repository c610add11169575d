// modbus-slave: an independent Modbus RTU slave (libmodbus) on a
// pseudo-terminal linked as <dir>/com<n>, for tests and the demo.
//   modbus-slave --com-dir /tmp/coms --port 3 --slave 1 --registers 64
//                --animate 200 --print 1000
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "libmodbus_slave.h"

namespace {

// Set only by the signal handlers. The main loop checks it every 10 ms, so a signal ends the
// program within about that time, after the final count is printed.
std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Modbus RTU slave (libmodbus) on a pseudo-terminal"};
    const char* envDir = std::getenv("TERVOLAN_COM_DIR");
    std::string dir = envDir != nullptr ? envDir : "";
    int port = 1;
    int slave = 1;
    int registers = 64;
    int animateMs = 0;
    int printMs = 0;
    // Addresses printed by --print. Holding returns 0 for an address outside the table, so any
    // number can be listed.
    std::vector<int> watch{0, 1, 2, 3, 4, 5, 6, 7};
    int durationMs = 0;
    app.footer(
        "Holding register i starts at 0x2000 + i, input register i at 0x1000 + i.\n"
        "No commands on standard input: SIGINT or SIGTERM end it.\n\n"
        "Environment:\n"
        "  TERVOLAN_COM_DIR   default of --com-dir (one of the two is needed: nothing is\n"
        "                     written into the current directory unasked).");
    app.add_option("--com-dir", dir, "directory of the com<n> link (default $TERVOLAN_COM_DIR)");
    app.add_option("--port", port, "n of the com<n> link (default 1)")->check(CLI::Range(1, 255));
    // Slave numbers 1 to 247 are the Modbus unicast addresses; the range check refuses the rest.
    app.add_option("--slave", slave, "slave number")->check(CLI::Range(1, 247));
    app.add_option("--registers", registers, "holding and input registers from 0")
        ->check(CLI::Range(1, 65535));
    app.add_option("--animate", animateMs,
                   "every so many ms, input register i := counter + i, holding registers of "
                   "the upper half := counter (0: registers stay as written)");
    app.add_option("--print", printMs, "print the first registers every so many ms");
    app.add_option("--watch", watch, "holding registers printed (default 0..7)")->delimiter(',');
    app.add_option("--duration", durationMs, "stop after so many ms (0: at SIGINT/SIGTERM)");
    CLI11_PARSE(app, argc, argv);
    if (dir.empty()) {
        std::fprintf(stderr, "modbus-slave: give --com-dir or set TERVOLAN_COM_DIR\n");
        return 2;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try {
        // The constructor starts serving before the loop below fills the registers. It throws if
        // the link or the libmodbus context cannot be made, and the catch turns that into exit
        // code 1.
        modbussim::LibmodbusSlave server(ptycom::ComLinkPath(dir, port), slave, registers);
        for (int i = 0; i < registers; ++i) {
            server.SetInput(i, static_cast<uint16_t>(0x1000 + i));
            server.SetHolding(i, static_cast<uint16_t>(0x2000 + i));
        }
        std::printf("modbus-slave: slave %d on %s (%s), %d registers\n", slave,
                    server.link().linkPath().c_str(), server.link().slaveName().c_str(), registers);
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        auto lastAnimate = start;
        auto lastPrint = start;
        uint16_t counter = 0;
        while (!stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = std::chrono::steady_clock::now();
            // Whole milliseconds from a given time point to this wake-up.
            const auto ms = [&](auto since) {
                return std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
            };
            if (durationMs > 0 && ms(start) >= durationMs) break;
            // Every animateMs the counter rises and input register i becomes counter + i, wrapping
            // in uint16_t; for example, after two ticks register 3 holds 5.
            if (animateMs > 0 && ms(lastAnimate) >= animateMs) {
                lastAnimate = now;
                ++counter;
                for (int i = 0; i < registers; ++i) {
                    server.SetInput(i, static_cast<uint16_t>(counter + i));
                }
            }
            // Prints the request count and the watched holding registers in hex, so writes from a
            // master show up as they land.
            if (printMs > 0 && ms(lastPrint) >= printMs) {
                lastPrint = now;
                std::printf("modbus-slave: served %llu, holding",
                            static_cast<unsigned long long>(server.Served()));
                for (int address : watch) {
                    std::printf(" [%d]=%04X", address, server.Holding(address));
                }
                std::printf("\n");
                std::fflush(stdout);
            }
        }
        // Reached on a signal or at the end of --duration. The server is still alive here; it is
        // destroyed, joining its thread, when the try block ends.
        std::printf("modbus-slave: served %llu requests\n",
                    static_cast<unsigned long long>(server.Served()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "modbus-slave: %s\n", e.what());
        return 1;
    }
    return 0;
}
