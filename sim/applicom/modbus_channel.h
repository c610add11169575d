// A channel served by a Modbus TCP server through libmodbus (native build
// only): the equipment number is the unit id. Bit areas are coils (bit, qbit)
// and discrete inputs (ibit); every other area is registers: input registers
// for ibyte and iword, holding registers for the rest. The connection is made
// at the first call and made again after a transport failure.
#pragma once

#include <array>
#include <string>

#include "channel_backend.h"

typedef struct _modbus modbus_t;

namespace applicomsim {

class ModbusChannel final : public ChannelBackend {
public:
    // Allocates the context; nothing is connected yet.
    ModbusChannel(const std::string& host, const std::string& port, int timeoutMs);
    ~ModbusChannel() override;
    ModbusChannel(const ModbusChannel&) = delete;
    ModbusChannel& operator=(const ModbusChannel&) = delete;

    uint16_t Read(uint16_t channel, uint16_t equipment, const FunctionInfo& function,
                  uint32_t address, uint32_t count, uint16_t* buffer) override;
    uint16_t Write(uint16_t channel, uint16_t equipment, const FunctionInfo& function,
                   uint32_t address, uint32_t count, const uint16_t* buffer) override;
    uint16_t Identify(uint16_t channel, uint16_t equipment, char (&type)[kIdentTextBytes]) override;

private:
    // What a call touches on the server: first item and number of items in
    // the table's own unit (bits or registers).
    struct Span {
        uint32_t first;
        uint32_t items;
    };
    static bool SpanOf(const FunctionInfo& function, uint32_t address, uint32_t count, Span* span);

    bool Ready(uint16_t equipment);
    uint16_t Failure();
    uint16_t ReadBits(Area area, Span span);
    uint16_t ReadRegisters(Area area, Span span);
    uint16_t WriteBits(Span span);
    uint16_t WriteRegisters(Span span);

    modbus_t* context_ = nullptr;
    bool connected_ = false;
    // Room for the largest call (APPLICOM_MAX_CALL_WORDS buffer words), plus
    // one register for bytes that start in the middle of one.
    std::array<uint8_t, 16 * 1024> bits_{};
    std::array<uint16_t, 1024 + 1> registers_{};
};

}  // namespace applicomsim
