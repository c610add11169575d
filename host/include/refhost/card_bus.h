// The interface card as the host reaches it for HostService codes 0 to 3: a
// space of byte-wide registers at 16-bit addresses (the PC's I/O space).
#pragma once

#include <cstdint>
#include <vector>

namespace refhost {

class CardBus {
public:
    virtual ~CardBus() = default;
    virtual uint8_t ReadByte(uint32_t address) = 0;
    virtual void WriteByte(uint32_t address, uint8_t value) = 0;
    // Consecutive addresses, one byte at a time, in ascending order.
    virtual void ReadBlock(uint32_t address, uint8_t* buffer, uint32_t count);
    virtual void WriteBlock(uint32_t address, const uint8_t* buffer, uint32_t count);
};

// 64 KiB of plain memory, all zero at first. Addresses wrap at 64 KiB like the
// 16-bit I/O space (a card based at $400 puts its last page above $FFFF).
class MemoryBus : public CardBus {
public:
    static constexpr uint32_t kSize = 0x10000;

    MemoryBus() : memory_(kSize, 0) {}
    uint8_t ReadByte(uint32_t address) override { return memory_[address & (kSize - 1)]; }
    void WriteByte(uint32_t address, uint8_t value) override {
        memory_[address & (kSize - 1)] = value;
    }

private:
    std::vector<uint8_t> memory_;
};

}  // namespace refhost
