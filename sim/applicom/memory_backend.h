// The memory back-end: one EquipmentMemory per channel and equipment,
// allocated on its first use and kept until Clear, found by index.
#pragma once

#include <array>
#include <memory>

#include "applicom.h"
#include "channel_backend.h"
#include "equipment_memory.h"

namespace applicomsim {

class MemoryBackend final : public ChannelBackend {
public:
    uint16_t Read(uint16_t channel, uint16_t equipment, const FunctionInfo& function,
                  uint32_t address, uint32_t count, uint16_t* buffer) override;
    uint16_t Write(uint16_t channel, uint16_t equipment, const FunctionInfo& function,
                   uint32_t address, uint32_t count, const uint16_t* buffer) override;
    uint16_t Identify(uint16_t channel, uint16_t equipment, char (&type)[kIdentTextBytes]) override;

    // channel below APPLICOM_CHANNELS, equipment below APPLICOM_EQUIPMENTS.
    EquipmentMemory& At(uint16_t channel, uint16_t equipment);
    void Clear();

private:
    std::array<std::unique_ptr<EquipmentMemory>, APPLICOM_CHANNELS * APPLICOM_EQUIPMENTS>
        equipments_;
};

}  // namespace applicomsim
