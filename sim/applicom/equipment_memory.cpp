/*
 * Holds one equipment's areas as fixed, zero-initialised arrays and moves items between them and a
 * caller's buffer. Read and Write check the range in the layout's unit first, then any BCD values,
 * and only then touch memory, so a failing call writes nothing. Each layout then takes its own
 * copy path, and the bit layouts go through CopyBitsOut and CopyBitsIn. Poke and Peek skip buffer
 * packing and move raw items one at a time. The bit, byte and word areas each have three arrays
 * chosen by Slot, while dword and fword have one array each.
 */
#include "equipment_memory.h"

#include <cstring>

#include "applicom.h"
#include "buffer_layout.h"

namespace applicomsim {

namespace {

// Position of an area within its group of three (bit/ibit/qbit, ...).
int Slot(Area area) { return static_cast<int>(area) % 3; }

}  // namespace

// The trailing 0 is reached only for a value outside the enum, and Fits rejects every call against
// a size of 0.
uint32_t EquipmentMemory::AreaItems(Area area) {
    switch (area) {
        case Area::Bit:
        case Area::IBit:
        case Area::QBit:
            return kBitAreaBits;
        case Area::Byte:
        case Area::IByte:
        case Area::QByte:
            return kByteAreaBytes;
        case Area::Word:
        case Area::IWord:
        case Area::QWord:
            return kWordAreaWords;
        case Area::DWord:
        case Area::FWord:
            return kDoubleAreaItems;
    }
    return 0;
}

uint32_t EquipmentMemory::AreaItems(Area area, Layout layout) {
    // A BitBytes call counts whole bytes of a bit area, so 16384 bits give 2048 items.
    return layout == Layout::BitBytes ? AreaItems(area) / 8 : AreaItems(area);
}

// Written as a subtraction so address + count cannot wrap. With 4096 items, address 4095 fits
// count 1 but not 2; count 0 fits below items, yet address == items is refused even then.
bool EquipmentMemory::Fits(uint32_t items, uint32_t address, uint32_t count) {
    return address < items && count <= items - address;
}

bool EquipmentMemory::GetBit(Area area, uint32_t i) const {
    return BufferBit(bits_[Slot(area)].data(), i);
}

void EquipmentMemory::SetBit(Area area, uint32_t i, bool on) {
    SetBufferBit(bits_[Slot(area)].data(), i, on);
}

// Bits move sixteen at a time through a 32-bit window over two area words.
void EquipmentMemory::CopyBitsOut(Area area, uint32_t first, uint32_t count,
                                  uint16_t* buffer) const {
    // Output word k is the 32-bit pair of area words at and at + 1 shifted right by first % 16.
    // Example: first 20, count 20 gives shift 4 and two words: bits 20 to 35 from area words 1 and
    // 2, then bits 36 to 51.
    const auto& bits = bits_[Slot(area)];
    const uint32_t shift = first % 16;
    const uint32_t words = (count + 15) / 16;
    for (uint32_t k = 0; k < words; ++k) {
        const uint32_t at = first / 16 + k;
        const uint32_t high = at + 1 < bits.size() ? bits[at + 1] : 0;
        buffer[k] = static_cast<uint16_t>((bits[at] | high << 16) >> shift);
    }
    // Clears bits beyond count in the last word; in the example count % 16 is 4, so only area bits
    // 36 to 39 stay in buffer word 1.
    if (count % 16 != 0) buffer[words - 1] &= static_cast<uint16_t>((1u << (count % 16)) - 1);
}

void EquipmentMemory::CopyBitsIn(Area area, uint32_t first, uint32_t count,
                                 const uint16_t* buffer) {
    // Each step merges up to 16 buffer bits into the 32-bit window over area words at and at + 1,
    // keeping every window bit outside the mask. Past the last word the upper half reads as 0.
    auto& bits = bits_[Slot(area)];
    const uint32_t shift = first % 16;
    for (uint32_t k = 0; 16 * k < count; ++k) {
        const uint32_t taken = count - 16 * k < 16 ? count - 16 * k : 16;
        // With first 20, count 20 the steps take 16 and 4 bits: masks 0xFFFF0, which spills 4 bits
        // into the next word, then 0xF0.
        const uint32_t mask = ((1u << taken) - 1) << shift;
        const uint32_t at = first / 16 + k;
        const uint32_t high = at + 1 < bits.size() ? bits[at + 1] : 0;
        const uint32_t window =
            ((bits[at] | high << 16) & ~mask) | (uint32_t{buffer[k]} << shift & mask);
        bits[at] = static_cast<uint16_t>(window);
        // The upper word is stored only when the mask reaches it; steps run in order, so a later
        // step reads the word an earlier spill already updated.
        if (mask >> 16 != 0) bits[at + 1] = static_cast<uint16_t>(window >> 16);
    }
}

uint8_t& EquipmentMemory::ByteAt(Area area, uint32_t i) { return bytes_[Slot(area)][i]; }
uint8_t EquipmentMemory::ByteAt(Area area, uint32_t i) const { return bytes_[Slot(area)][i]; }
uint16_t& EquipmentMemory::WordAt(Area area, uint32_t i) { return words_[Slot(area)][i]; }
uint16_t EquipmentMemory::WordAt(Area area, uint32_t i) const { return words_[Slot(area)][i]; }

// FWord selects floats_ and any other area selects doubles_; Slot is not used here.
uint32_t& EquipmentMemory::DoubleAt(Area area, uint32_t i) {
    return area == Area::FWord ? floats_[i] : doubles_[i];
}

uint32_t EquipmentMemory::DoubleAt(Area area, uint32_t i) const {
    return area == Area::FWord ? floats_[i] : doubles_[i];
}

uint16_t EquipmentMemory::Read(Area area, Layout layout, uint32_t address, uint32_t count,
                               uint16_t* buffer) const {
    if (!Fits(AreaItems(area, layout), address, count)) return APPLICOM_STATUS_ADDRESS_RANGE;
    // Every word is tried with ToBcd before the buffer is cleared, so a rejected value fails the
    // call with the buffer unwritten.
    if (layout == Layout::BcdWords) {
        uint16_t bcd;
        for (uint32_t i = 0; i < count; ++i) {
            if (!ToBcd(WordAt(area, address + i), &bcd)) return APPLICOM_STATUS_NOT_BCD;
        }
    }
    // Zeroing exactly the layout's words is what makes bits and the odd byte beyond count read as
    // 0.
    std::memset(buffer, 0, BufferWords(layout, count) * sizeof(uint16_t));
    switch (layout) {
        case Layout::Bits:
            CopyBitsOut(area, address, count, buffer);
            break;
        case Layout::BitBytes:
            // Item n is area bits 8n to 8n + 7, so address 3 count 2 copies bits 24 to 39 into
            // buffer word 0.
            CopyBitsOut(area, 8 * address, 8 * count, buffer);
            break;
        case Layout::Bytes:
            for (uint32_t i = 0; i < count; ++i)
                SetBufferByte(buffer, i, ByteAt(area, address + i));
            break;
        case Layout::Words:
            std::memcpy(buffer, words_[Slot(area)].data() + address, count * sizeof(uint16_t));
            break;
        case Layout::BcdWords:
            // The ToBcd result is ignored because the pass above already proved every word
            // converts.
            for (uint32_t i = 0; i < count; ++i) ToBcd(WordAt(area, address + i), &buffer[i]);
            break;
        case Layout::DoubleWords:
        case Layout::Floats:
            for (uint32_t i = 0; i < count; ++i) {
                SetBufferDouble(buffer, i, DoubleAt(area, address + i));
            }
            break;
    }
    return APPLICOM_STATUS_OK;
}

uint16_t EquipmentMemory::Write(Area area, Layout layout, uint32_t address, uint32_t count,
                                const uint16_t* buffer) {
    if (!Fits(AreaItems(area, layout), address, count)) return APPLICOM_STATUS_ADDRESS_RANGE;
    // All values are checked before the first store, so one bad BCD word leaves the area as it
    // was.
    if (layout == Layout::BcdWords) {
        uint16_t value;
        for (uint32_t i = 0; i < count; ++i) {
            if (!FromBcd(buffer[i], &value)) return APPLICOM_STATUS_NOT_BCD;
        }
    }
    switch (layout) {
        case Layout::Bits:
            CopyBitsIn(area, address, count, buffer);
            break;
        case Layout::BitBytes:
            CopyBitsIn(area, 8 * address, 8 * count, buffer);
            break;
        case Layout::Bytes:
            for (uint32_t i = 0; i < count; ++i) ByteAt(area, address + i) = BufferByte(buffer, i);
            break;
        case Layout::Words:
            std::memcpy(&WordAt(area, address), buffer, count * sizeof(uint16_t));
            break;
        case Layout::BcdWords:
            for (uint32_t i = 0; i < count; ++i) FromBcd(buffer[i], &WordAt(area, address + i));
            break;
        case Layout::DoubleWords:
        case Layout::Floats:
            for (uint32_t i = 0; i < count; ++i)
                DoubleAt(area, address + i) = BufferDouble(buffer, i);
            break;
    }
    return APPLICOM_STATUS_OK;
}

uint16_t EquipmentMemory::Poke(Area area, uint32_t address, uint32_t count, const void* items) {
    // Counts in the area's own unit, bits for a bit area, not in a buffer layout.
    if (!Fits(AreaItems(area), address, count)) return APPLICOM_STATUS_ADDRESS_RANGE;
    // Raw items packed back to back: one byte per bit or byte, two per word, four per dword or
    // fword, each in host byte order; any nonzero byte sets a bit.
    const auto* bytes = static_cast<const uint8_t*>(items);
    for (uint32_t i = 0; i < count; ++i) {
        switch (area) {
            case Area::Bit:
            case Area::IBit:
            case Area::QBit:
                SetBit(area, address + i, bytes[i] != 0);
                break;
            case Area::Byte:
            case Area::IByte:
            case Area::QByte:
                ByteAt(area, address + i) = bytes[i];
                break;
            case Area::Word:
            case Area::IWord:
            case Area::QWord:
                std::memcpy(&WordAt(area, address + i), bytes + 2 * i, 2);
                break;
            case Area::DWord:
            case Area::FWord:  // a float's bits, as they are
                std::memcpy(&DoubleAt(area, address + i), bytes + 4 * i, 4);
                break;
        }
    }
    return APPLICOM_STATUS_OK;
}

uint16_t EquipmentMemory::Peek(Area area, uint32_t address, uint32_t count, void* items) const {
    if (!Fits(AreaItems(area), address, count)) return APPLICOM_STATUS_ADDRESS_RANGE;
    auto* bytes = static_cast<uint8_t*>(items);
    for (uint32_t i = 0; i < count; ++i) {
        switch (area) {
            case Area::Bit:
            case Area::IBit:
            case Area::QBit:
                // A bit comes back as exactly 0 or 1.
                bytes[i] = GetBit(area, address + i) ? 1 : 0;
                break;
            case Area::Byte:
            case Area::IByte:
            case Area::QByte:
                bytes[i] = ByteAt(area, address + i);
                break;
            case Area::Word:
            case Area::IWord:
            case Area::QWord: {
                const uint16_t word = WordAt(area, address + i);
                std::memcpy(bytes + 2 * i, &word, 2);
                break;
            }
            case Area::DWord:
            case Area::FWord: {
                const uint32_t value = DoubleAt(area, address + i);
                std::memcpy(bytes + 4 * i, &value, 4);
                break;
            }
        }
    }
    return APPLICOM_STATUS_OK;
}

}  // namespace applicomsim
