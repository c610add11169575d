// What serves the calls of a channel: the memory back-end (every channel by
// default) or a Modbus TCP server (native build). The stand-in has checked
// the channel, the equipment and the size of the transfer before it asks.
#pragma once

#include <cstdint>

#include "function_table.h"

namespace applicomsim {

inline constexpr int kIdentTextBytes = 24;

class ChannelBackend {
public:
    virtual ~ChannelBackend() = default;
    // Statuses as in applicom.h. A failed read leaves the buffer alone.
    virtual uint16_t Read(uint16_t channel, uint16_t equipment, const FunctionInfo& function,
                          uint32_t address, uint32_t count, uint16_t* buffer) = 0;
    virtual uint16_t Write(uint16_t channel, uint16_t equipment, const FunctionInfo& function,
                           uint32_t address, uint32_t count, const uint16_t* buffer) = 0;
    // The equipment type as text (not terminated, blank-padded).
    virtual uint16_t Identify(uint16_t channel, uint16_t equipment,
                              char (&type)[kIdentTextBytes]) = 0;
};

}  // namespace applicomsim
