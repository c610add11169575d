// An independent Modbus RTU slave: libmodbus serving its register mapping on
// the master side of a pseudo-terminal whose slave side is linked as
// <dir>/com<n>. Used by the end-to-end tests, the benchmarks and the demo, so
// that the driver is checked against an implementation that is not ours.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "pty_link.h"

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace modbussim {

class LibmodbusSlave {
public:
    // registers holding and input registers from address 0; serves at once.
    LibmodbusSlave(const std::string& linkPath, int slave, int registers);
    ~LibmodbusSlave();
    LibmodbusSlave(const LibmodbusSlave&) = delete;
    LibmodbusSlave& operator=(const LibmodbusSlave&) = delete;

    uint16_t Holding(int address) const;
    void SetHolding(int address, uint16_t value);
    uint16_t Input(int address) const;
    void SetInput(int address, uint16_t value);
    uint64_t Served() const { return served_; }
    int registers() const { return registers_; }
    const PtyLink& link() const { return link_; }

private:
    void Serve();

    PtyLink link_;
    int registers_;
    modbus_t* context_ = nullptr;
    modbus_mapping_t* mapping_ = nullptr;
    mutable std::mutex mutex_;
    std::atomic<uint64_t> served_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace modbussim
