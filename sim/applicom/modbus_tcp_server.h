// A small Modbus TCP server (libmodbus) for the stand-in's Modbus channels:
// every unit id 0 to 255 has its own coils, discrete inputs, holding and
// input registers, all from address 0. Serves several connections at once on
// its own thread. Used by the tests in-process and by applicom-modbus-server.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace applicomsim {

class ModbusTcpServer {
public:
    static constexpr int kUnits = 256;

    // Listens on address:port (port 0: a free port, see port()), size items
    // in each table of each unit. Throws std::runtime_error on failure.
    ModbusTcpServer(const std::string& address, int port, int size);
    ~ModbusTcpServer();
    ModbusTcpServer(const ModbusTcpServer&) = delete;
    ModbusTcpServer& operator=(const ModbusTcpServer&) = delete;

    int port() const { return port_; }
    int size() const { return size_; }
    uint64_t served() const { return served_; }

    // Out-of-range units and addresses read 0 and write nothing.
    uint16_t Holding(int unit, int address) const;
    void SetHolding(int unit, int address, uint16_t value);
    uint16_t Input(int unit, int address) const;
    void SetInput(int unit, int address, uint16_t value);
    bool Coil(int unit, int address) const;
    void SetCoil(int unit, int address, bool on);
    bool DiscreteInput(int unit, int address) const;
    void SetDiscreteInput(int unit, int address, bool on);

    // One step of the moving inputs, on every unit: input register 0 counts
    // the steps, input register 1 holds a walking bit, and discrete inputs 0
    // to 15 show the same bit.
    void Animate();

private:
    void Release();
    void Serve();
    void ServeClient(size_t index);
    modbus_mapping_t* Unit(int unit) const;

    int size_;
    int port_ = 0;
    int listener_ = -1;
    modbus_t* context_ = nullptr;
    std::array<modbus_mapping_t*, kUnits> units_{};
    std::vector<int> clients_;
    uint16_t steps_ = 0;
    mutable std::mutex mutex_;
    std::atomic<uint64_t> served_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace applicomsim
