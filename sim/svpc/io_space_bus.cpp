/*
 * Holds up to 64 cards in a table indexed by base / 16 and routes the host's byte reads and writes
 * to them. Decode picks the slot from address bits 4 to 9 and folds the remaining bits into a
 * register number. Accesses that reach no card, or a card whose Answers() is false, are only
 * counted. Every card is built on the bus's clock, which is either one the bus owns or one passed
 * in.
 */
#include "io_space_bus.h"

#include "number_text.h"

namespace svpc {

// clock_ binds to *ownClock_, which works only because ownClock_ is declared before clock_ and is
// therefore built first.
IoSpaceBus::IoSpaceBus() : ownClock_(std::make_unique<PlatformTicks>()), clock_(*ownClock_) {}

IoSpaceBus::IoSpaceBus(TickSource& clock) : clock_(clock) {}

Card* IoSpaceBus::AddCard(uint32_t base, const CardSetup& setup, std::string* error) {
    std::string why;
    // Examples: $308 fails the multiple-of-16 test, and $400 fails the limit test.
    if (base % 16 != 0 || base >= kBaseLimit) {
        why = "card base " + HexAddress(base) + " is not a multiple of $10 below $400";
    } else if (cards_[base / 16]) {
        why = "two cards at base " + HexAddress(base);
    }
    if (!why.empty()) {
        if (error != nullptr) *error = why;
        return nullptr;
    }
    cards_[base / 16] = std::make_unique<Card>(base, setup, clock_);
    return cards_[base / 16].get();
}

Card* IoSpaceBus::CardAt(uint32_t base) const {
    if (base % 16 != 0 || base >= kBaseLimit) return nullptr;
    return cards_[base / 16].get();
}

std::vector<Card*> IoSpaceBus::Cards() const {
    std::vector<Card*> cards;
    for (const auto& card : cards_) {
        if (card) cards.push_back(card.get());
    }
    return cards;
}

Card* IoSpaceBus::Decode(uint32_t address, uint16_t* r) const {
    const uint32_t a = address & 0xFFFF;
    // With a 16-bit address, bits 4 to 15 shifted down are masked to 6 bits, dropping bits 10 to
    // 15, so the index is always below 64.
    Card* card = cards_[(a >> 4) & 0x3F].get();
    if (card == nullptr || !card->Answers()) return nullptr;
    *r = static_cast<uint16_t>((a >> 10) * 16 + (a & 0xF));
    return card;
}

uint8_t IoSpaceBus::ReadByte(uint32_t address) {
    uint16_t r = 0;
    Card* card = Decode(address, &r);
    if (card == nullptr) {
        ++unclaimedReads_;
        return kEmptyBusValue;
    }
    return card->Read(r);
}

void IoSpaceBus::WriteByte(uint32_t address, uint8_t value) {
    uint16_t r = 0;
    Card* card = Decode(address, &r);
    if (card == nullptr) {
        ++unclaimedWrites_;
        return;
    }
    card->Write(r, value);
}

}  // namespace svpc
