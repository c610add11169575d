// The PC's I/O space behind the reference host's HostService codes 0 to 3,
// with simulated SV-PC cards in it.
//
// Addresses are 16 bits: a wider address keeps its low 16 bits, as the I/O
// space of an x86 PC does. A card at base B (a multiple of 16 below $400, as
// its address switches set address bits 4 to 9) answers every address A whose
// bits 4 to 9 equal B's; A's bits 0 to 3 and 10 to 15 select the register
// (A mod 16) + 16 x (A div 1024). A driver that computes an address wrongly
// thus reaches another register, or no card: like an empty ISA bus, an address
// with nothing behind it reads 0xFF and takes writes without effect (both
// counted).
//
// Cards are added before the bus is used; after that the bus may be read and
// written from one thread while another inspects the cards.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "card.h"
#include "card_setup.h"
#include "refhost/card_bus.h"
#include "tick_source.h"

namespace svpc {

class IoSpaceBus final : public refhost::CardBus {
public:
    static constexpr uint8_t kEmptyBusValue = 0xFF;
    static constexpr uint32_t kBaseLimit = 0x400;  // bases are below this

    // Cards read the system's tick counter.
    IoSpaceBus();
    // Cards read `clock`, which must outlive the bus.
    explicit IoSpaceBus(TickSource& clock);

    // A new card at base. nullptr, with *error, when the base is not a
    // multiple of 16 below $400 or another card holds it.
    Card* AddCard(uint32_t base, const CardSetup& setup, std::string* error = nullptr);
    Card* CardAt(uint32_t base) const;  // nullptr when none
    std::vector<Card*> Cards() const;   // by base
    TickSource& Clock() const { return clock_; }

    uint8_t ReadByte(uint32_t address) override;
    void WriteByte(uint32_t address, uint8_t value) override;

    uint64_t UnclaimedReads() const { return unclaimedReads_.load(); }
    uint64_t UnclaimedWrites() const { return unclaimedWrites_.load(); }

private:
    Card* Decode(uint32_t address, uint16_t* r) const;

    std::unique_ptr<TickSource> ownClock_;
    TickSource& clock_;
    std::array<std::unique_ptr<Card>, kBaseLimit / 16> cards_;  // by address bits 4 to 9
    std::atomic<uint64_t> unclaimedReads_{0};
    std::atomic<uint64_t> unclaimedWrites_{0};
};

}  // namespace svpc
