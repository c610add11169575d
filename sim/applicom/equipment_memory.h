// The memory of one equipment of the memory back-end: three bit areas, three
// byte areas, three word areas, a double-word area and a float area, all zero
// at first. Calls move items between an area and the caller's buffer
// (buffer_layout.h); the control API pokes and peeks items as they are.
#pragma once

#include <array>
#include <cstdint>

#include "function_table.h"

namespace applicomsim {

inline constexpr uint32_t kBitAreaBits = 16384;     // bit, ibit, qbit
inline constexpr uint32_t kByteAreaBytes = 4096;    // byte, ibyte, qbyte
inline constexpr uint32_t kWordAreaWords = 4096;    // word, iword, qword
inline constexpr uint32_t kDoubleAreaItems = 2048;  // dword, fword

class EquipmentMemory {
public:
    // Items of the layout's unit that the area holds (a bit area holds
    // kBitAreaBits bits or kBitAreaBits / 8 bytes).
    static uint32_t AreaItems(Area area, Layout layout);
    // Items of the area in its own unit (bits for a bit area).
    static uint32_t AreaItems(Area area);

    // A call's transfer: count items from the address. Answers a status; on
    // failure neither the area nor the buffer is written. A read writes
    // exactly BufferWords(layout, count) buffer words, the bits and the byte
    // beyond count being 0.
    uint16_t Read(Area area, Layout layout, uint32_t address, uint32_t count,
                  uint16_t* buffer) const;
    uint16_t Write(Area area, Layout layout, uint32_t address, uint32_t count,
                   const uint16_t* buffer);

    // Items as the control API hands them (applicom.h); a status.
    uint16_t Poke(Area area, uint32_t address, uint32_t count, const void* items);
    uint16_t Peek(Area area, uint32_t address, uint32_t count, void* items) const;

private:
    static bool Fits(uint32_t items, uint32_t address, uint32_t count);
    // count bits of a bit area from bit first, to or from buffer bit 0 on.
    void CopyBitsOut(Area area, uint32_t first, uint32_t count, uint16_t* buffer) const;
    void CopyBitsIn(Area area, uint32_t first, uint32_t count, const uint16_t* buffer);
    bool GetBit(Area area, uint32_t i) const;
    void SetBit(Area area, uint32_t i, bool on);
    uint8_t& ByteAt(Area area, uint32_t i);
    uint8_t ByteAt(Area area, uint32_t i) const;
    uint16_t& WordAt(Area area, uint32_t i);
    uint16_t WordAt(Area area, uint32_t i) const;
    uint32_t& DoubleAt(Area area, uint32_t i);
    uint32_t DoubleAt(Area area, uint32_t i) const;

    std::array<std::array<uint16_t, kBitAreaBits / 16>, 3> bits_{};
    std::array<std::array<uint8_t, kByteAreaBytes>, 3> bytes_{};
    std::array<std::array<uint16_t, kWordAreaWords>, 3> words_{};
    std::array<uint32_t, kDoubleAreaItems> doubles_{};
    std::array<uint32_t, kDoubleAreaItems> floats_{};  // IEEE single bit patterns
};

}  // namespace applicomsim
