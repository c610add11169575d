#include "equipment_memory.h"

#include <cstring>

#include "applicom.h"
#include "buffer_layout.h"

namespace applicomsim {

namespace {

// Position of an area within its group of three (bit/ibit/qbit, ...).
int Slot(Area area) { return static_cast<int>(area) % 3; }

}  // namespace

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
    return layout == Layout::BitBytes ? AreaItems(area) / 8 : AreaItems(area);
}

bool EquipmentMemory::Fits(uint32_t items, uint32_t address, uint32_t count) {
    return address < items && count <= items - address;
}

bool EquipmentMemory::GetBit(Area area, uint32_t i) const {
    return BufferBit(bits_[Slot(area)].data(), i);
}

void EquipmentMemory::SetBit(Area area, uint32_t i, bool on) {
    SetBufferBit(bits_[Slot(area)].data(), i, on);
}

uint8_t& EquipmentMemory::ByteAt(Area area, uint32_t i) { return bytes_[Slot(area)][i]; }
uint8_t EquipmentMemory::ByteAt(Area area, uint32_t i) const { return bytes_[Slot(area)][i]; }
uint16_t& EquipmentMemory::WordAt(Area area, uint32_t i) { return words_[Slot(area)][i]; }
uint16_t EquipmentMemory::WordAt(Area area, uint32_t i) const { return words_[Slot(area)][i]; }

uint32_t& EquipmentMemory::DoubleAt(Area area, uint32_t i) {
    return area == Area::FWord ? floats_[i] : doubles_[i];
}

uint32_t EquipmentMemory::DoubleAt(Area area, uint32_t i) const {
    return area == Area::FWord ? floats_[i] : doubles_[i];
}

uint16_t EquipmentMemory::Read(Area area, Layout layout, uint32_t address, uint32_t count,
                               uint16_t* buffer) const {
    if (!Fits(AreaItems(area, layout), address, count)) return APPLICOM_STATUS_ADDRESS_RANGE;
    if (layout == Layout::BcdWords) {
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t bcd;
            if (!ToBcd(WordAt(area, address + i), &bcd)) return APPLICOM_STATUS_NOT_BCD;
        }
    }
    std::memset(buffer, 0, BufferWords(layout, count) * sizeof(uint16_t));
    for (uint32_t i = 0; i < count; ++i) {
        switch (layout) {
            case Layout::Bits:
                SetBufferBit(buffer, i, GetBit(area, address + i));
                break;
            case Layout::BitBytes:
                for (uint32_t b = 0; b < 8; ++b) {
                    SetBufferBit(buffer, 8 * i + b, GetBit(area, 8 * (address + i) + b));
                }
                break;
            case Layout::Bytes:
                SetBufferByte(buffer, i, ByteAt(area, address + i));
                break;
            case Layout::Words:
                buffer[i] = WordAt(area, address + i);
                break;
            case Layout::BcdWords:
                ToBcd(WordAt(area, address + i), &buffer[i]);
                break;
            case Layout::DoubleWords:
            case Layout::Floats:
                SetBufferDouble(buffer, i, DoubleAt(area, address + i));
                break;
        }
    }
    return APPLICOM_STATUS_OK;
}

uint16_t EquipmentMemory::Write(Area area, Layout layout, uint32_t address, uint32_t count,
                                const uint16_t* buffer) {
    if (!Fits(AreaItems(area, layout), address, count)) return APPLICOM_STATUS_ADDRESS_RANGE;
    if (layout == Layout::BcdWords) {
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t value;
            if (!FromBcd(buffer[i], &value)) return APPLICOM_STATUS_NOT_BCD;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        switch (layout) {
            case Layout::Bits:
                SetBit(area, address + i, BufferBit(buffer, i));
                break;
            case Layout::BitBytes:
                for (uint32_t b = 0; b < 8; ++b) {
                    SetBit(area, 8 * (address + i) + b, BufferBit(buffer, 8 * i + b));
                }
                break;
            case Layout::Bytes:
                ByteAt(area, address + i) = BufferByte(buffer, i);
                break;
            case Layout::Words:
                WordAt(area, address + i) = buffer[i];
                break;
            case Layout::BcdWords:
                FromBcd(buffer[i], &WordAt(area, address + i));
                break;
            case Layout::DoubleWords:
            case Layout::Floats:
                DoubleAt(area, address + i) = BufferDouble(buffer, i);
                break;
        }
    }
    return APPLICOM_STATUS_OK;
}

uint16_t EquipmentMemory::Poke(Area area, uint32_t address, uint32_t count, const void* items) {
    if (!Fits(AreaItems(area), address, count)) return APPLICOM_STATUS_ADDRESS_RANGE;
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
