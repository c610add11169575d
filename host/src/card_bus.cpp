/*
 * Provides block reads and writes on the card bus as loops of single-byte accesses, one ReadByte
 * or WriteByte per consecutive address in ascending order.
 */
#include "refhost/card_bus.h"

namespace refhost {

void CardBus::ReadBlock(uint32_t address, uint8_t* buffer, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) buffer[i] = ReadByte(address + i);
}

void CardBus::WriteBlock(uint32_t address, const uint8_t* buffer, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) WriteByte(address + i, buffer[i]);
}

}  // namespace refhost
