// applicom-modbus-server: a Modbus TCP server (libmodbus) for the APPLICOM
// stand-in's Modbus channels, with inputs that move for live demonstrations.
//   applicom-modbus-server --port 0 --animate 250 --print 1000 --unit 5
// prints "listening on 127.0.0.1:<port>" first (port 0: a free one).
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "modbus_tcp_server.h"

namespace {

// Set by the signal handler and polled by the main loop every 10 ms.
std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

// "UNIT:TABLE:ADDRESS=VALUE", TABLE one of coil, discrete, holding, input.
bool ApplySetting(applicomsim::ModbusTcpServer& server, const std::string& setting) {
    int unit = 0;
    int address = 0;
    unsigned value = 0;
    char table[16] = {};
    // All four fields must parse, the table is at most 15 lowercase letters, and values above
    // 0xFFFF are refused. Example: "1:holding:10=500" sets holding register 10 of unit 1 to 500.
    // The unit and address are passed on unchecked.
    if (std::sscanf(setting.c_str(), "%d:%15[a-z]:%d=%u", &unit, table, &address, &value) != 4 ||
        value > 0xFFFF) {
        return false;
    }
    const std::string name = table;
    if (name == "coil") {
        // For coils and discrete inputs, any nonzero value means on.
        server.SetCoil(unit, address, value != 0);
    } else if (name == "discrete") {
        server.SetDiscreteInput(unit, address, value != 0);
    } else if (name == "holding") {
        server.SetHolding(unit, address, static_cast<uint16_t>(value));
    } else if (name == "input") {
        server.SetInput(unit, address, static_cast<uint16_t>(value));
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Modbus TCP server for the APPLICOM stand-in's Modbus channels"};
    std::string address = "127.0.0.1";
    int port = 0;
    int size = 1024;
    int animateMs = 0;
    int printMs = 0;
    int unit = 1;
    int durationMs = 0;
    std::string portFile;
    std::vector<std::string> settings;
    app.add_option("--address", address, "address to listen on (default 127.0.0.1)");
    app.add_option("--port", port, "TCP port; 0 picks a free one (default)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--size", size, "coils, discrete inputs, holding and input registers per unit")
        ->check(CLI::Range(16, 65536));
    app.add_option("--set", settings,
                   "UNIT:TABLE:ADDRESS=VALUE (TABLE: coil, discrete, holding, "
                   "input), repeatable");
    app.add_option("--animate", animateMs,
                   "every so many ms, on every unit: input register 0 counts, input register 1 "
                   "and discrete inputs 0..15 hold a walking bit (0: nothing moves)");
    app.add_option("--print", printMs, "print a unit's first registers every so many ms");
    app.add_option("--unit", unit, "the unit --print shows")->check(CLI::Range(0, 255));
    app.add_option("--port-file", portFile, "write the port listened on into this file");
    app.add_option("--duration", durationMs, "stop after so many ms (0: at SIGINT/SIGTERM)");
    // On bad options the macro returns CLI11's own exit code. A bad --set returns 2, any
    // std::exception thrown by the server returns 1, and a normal stop returns 0.
    CLI11_PARSE(app, argc, argv);

    // The handlers are installed before the server starts, so SIGINT or SIGTERM ends the loop and
    // the server is destroyed normally.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try {
        applicomsim::ModbusTcpServer server(address, port, size);
        for (const std::string& setting : settings) {
            if (!ApplySetting(server, setting)) {
                std::fprintf(stderr, "applicom-modbus-server: bad --set \"%s\"\n", setting.c_str());
                return 2;
            }
        }
        // The port actually listened on is written, so a caller that asked for port 0 can learn
        // which one was chosen.
        if (!portFile.empty()) std::ofstream(portFile) << server.port() << "\n";
        std::printf("applicom-modbus-server: listening on %s:%d, units 0 to 255, %d items each\n",
                    address.c_str(), server.port(), size);
        // Flushed so that a process reading a pipe sees the banner at once.
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        auto lastAnimate = start;
        auto lastPrint = start;
        // With a 10 ms tick, every period is checked at roughly 10 ms resolution; for example,
        // --animate 250 fires on the first tick at least 250 ms after the last step.
        while (!stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = std::chrono::steady_clock::now();
            const auto ms = [&](auto since) {
                return std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
            };
            // A duration of 0 runs until a signal arrives.
            if (durationMs > 0 && ms(start) >= durationMs) break;
            if (animateMs > 0 && ms(lastAnimate) >= animateMs) {
                // Resetting to now rather than adding the period means steps missed while busy are
                // skipped, not caught up.
                lastAnimate = now;
                server.Animate();
            }
            if (printMs > 0 && ms(lastPrint) >= printMs) {
                lastPrint = now;
                std::printf("applicom-modbus-server: served %llu; unit %d holding",
                            static_cast<unsigned long long>(server.served()), unit);
                // Holding registers 0 to 7 of the chosen unit are shown in hex, followed by coils
                // 0 to 15 as a row of digits.
                for (int i = 0; i < 8; ++i) std::printf(" %04X", server.Holding(unit, i));
                std::printf(", coils ");
                for (int i = 0; i < 16; ++i) std::printf("%d", server.Coil(unit, i) ? 1 : 0);
                std::printf("\n");
                std::fflush(stdout);
            }
        }
        std::printf("applicom-modbus-server: served %llu requests\n",
                    static_cast<unsigned long long>(server.served()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "applicom-modbus-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
