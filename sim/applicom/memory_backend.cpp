/*
 * Maps a channel and equipment pair to its EquipmentMemory and passes Read and Write straight
 * through with the function's area and layout.
 */
#include "memory_backend.h"

#include <cstring>

namespace applicomsim {

EquipmentMemory& MemoryBackend::At(uint16_t channel, uint16_t equipment) {
    // Flat index channel * APPLICOM_EQUIPMENTS + equipment, unchecked, so the header's ranges are
    // a precondition.
    auto& slot = equipments_[channel * APPLICOM_EQUIPMENTS + equipment];
    if (!slot) slot = std::make_unique<EquipmentMemory>();
    return *slot;
}

void MemoryBackend::Clear() {
    // References earlier returned by At no longer refer to live memory; the next At allocates a
    // fresh, all-zero equipment.
    for (auto& slot : equipments_) slot.reset();
}

uint16_t MemoryBackend::Read(uint16_t channel, uint16_t equipment, const FunctionInfo& function,
                             uint32_t address, uint32_t count, uint16_t* buffer) {
    return At(channel, equipment).Read(function.area, function.layout, address, count, buffer);
}

uint16_t MemoryBackend::Write(uint16_t channel, uint16_t equipment, const FunctionInfo& function,
                              uint32_t address, uint32_t count, const uint16_t* buffer) {
    return At(channel, equipment).Write(function.area, function.layout, address, count, buffer);
}

uint16_t MemoryBackend::Identify(uint16_t, uint16_t, char (&type)[kIdentTextBytes]) {
    static constexpr char kType[] = "SIMULATED EQUIPMENT";
    // Every equipment gets the same text, padded with spaces and with no terminating NUL.
    std::memset(type, ' ', sizeof type);
    std::memcpy(type, kType, sizeof kType - 1);
    return APPLICOM_STATUS_OK;
}

}  // namespace applicomsim
