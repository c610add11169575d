/*
 * Provides a fake host for the exchange tests: a word table between two guard zones of kGuard, and
 * a bit store of kBitSlots slots prefilled with 0xEE outside the live inputs and outputs. The
 * constructor zeroes the live words, inputs and outputs, points the context at them and installs
 * four static bit callbacks. These callbacks find their object through the static current_, so
 * only the most recently constructed FakeHost receives them. GuardsIntact reports whether any
 * guard word or any bit slot outside both live ranges has lost its fill value.
 */
#include "fake_host.h"

namespace tavrintest {

// Set by each constructor and cleared by the destructor; the bit callbacks dereference it
// unchecked, so they may run only while a FakeHost lives.
FakeHost* FakeHost::current_ = nullptr;

FakeHost::FakeHost(uint16_t words, uint16_t inputs, uint16_t outputs)
    : wordStore_(kWordGuard * 2 + words, kGuard),
      bits_(kBitSlots, 0xEE),
      words_(words),
      inputs_(inputs),
      outputs_(outputs) {
    for (uint32_t n = 0; n < words; ++n) word(n) = 0;
    for (uint32_t n = 0; n < inputs; ++n) input(n) = 0;
    for (uint32_t n = 0; n < outputs; ++n) output(n) = 0;
    context_.inputBase = kInputBase;
    context_.outputBase = kOutputBase;
    // Host word 0 is wordStore_[kWordGuard], so the first and last kWordGuard entries stay as
    // guards.
    context_.words = wordStore_.data() + kWordGuard;
    context_.tableSizes[framework::InputBits] = inputs;
    context_.tableSizes[framework::OutputBits] = outputs;
    context_.tableSizes[framework::Words] = words;
    context_.setBit = SetBit;
    context_.setBits8 = SetBits8;
    context_.getBit = GetBit;
    context_.getBits8 = GetBits8;
    context_.runState = framework::kRunStateRunning;
    context_.online = 1;
    current_ = this;
}

FakeHost::~FakeHost() { current_ = nullptr; }

bool FakeHost::GuardsIntact() const {
    for (uint32_t i = 0; i < kWordGuard; ++i) {
        if (wordStore_[i] != kGuard || wordStore_[kWordGuard + words_ + i] != kGuard) return false;
    }
    for (uint32_t i = 0; i < kBitSlots; ++i) {
        const bool input = i >= kInputBase && i < kInputBase + inputs_;
        const bool output = i >= kOutputBase && i < kOutputBase + outputs_;
        if (!input && !output && bits_[i] != 0xEE) return false;
    }
    return true;
}

int32_t TV_CDECL FakeHost::SetBit(uint32_t index, uint32_t value) {
    ++current_->bitCalls_;
    // Only bit 0 of value is kept; an index at or past kBitSlots is counted but dropped.
    if (index < kBitSlots) current_->bits_[index] = static_cast<uint8_t>(value & 1u);
    return 0;
}

uint32_t TV_CDECL FakeHost::SetBits8(uint32_t index, uint32_t byte) {
    ++current_->bitCalls_;
    for (uint32_t bit = 0; bit < 8; ++bit) {
        if (index + bit < kBitSlots) {
            current_->bits_[index + bit] = static_cast<uint8_t>((byte >> bit) & 1u);
        }
    }
    // Answers the index following the eight bits: SetBits8(64, 0x05) sets slots 64 and 66, clears
    // 65 and 67..71, and returns 72.
    return index + 8;
}

int32_t TV_CDECL FakeHost::GetBit(uint32_t index, uint8_t* out) {
    ++current_->bitCalls_;
    *out = index < kBitSlots ? current_->bits_[index] : 0;
    return 0;
}

uint32_t TV_CDECL FakeHost::GetBits8(uint32_t index, uint8_t* out) {
    ++current_->bitCalls_;
    uint8_t byte = 0;
    for (uint32_t bit = 0; bit < 8; ++bit) {
        // Only a slot holding exactly 1 counts, so a 0xEE guard slot reads as 0.
        if (index + bit < kBitSlots && current_->bits_[index + bit] == 1) {
            byte = static_cast<uint8_t>(byte | (1u << bit));
        }
    }
    *out = byte;
    return index + 8;
}

}  // namespace tavrintest
