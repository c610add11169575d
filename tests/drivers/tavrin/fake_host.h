// A host for the exchange tests: word and bit tables with guard zones around
// them, so that a write outside the host's tables shows.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/host_abi.h"

namespace tavrintest {

class FakeHost {
public:
    // Host bit index of input 0 and output 0; the bit store holds every index
    // up to kBitSlots so that a stray index is seen rather than crashing.
    static constexpr uint32_t kInputBase = 64;
    static constexpr uint32_t kOutputBase = 1024;
    static constexpr uint32_t kBitSlots = 4096;
    static constexpr uint16_t kGuard = 0xA5A5;

    FakeHost(uint16_t words, uint16_t inputs, uint16_t outputs);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    framework::HostContext* context() { return &context_; }
    uint16_t& word(uint32_t n) { return wordStore_[kWordGuard + n]; }
    uint8_t& input(uint32_t n) { return bits_[kInputBase + n]; }
    uint8_t& output(uint32_t n) { return bits_[kOutputBase + n]; }
    // True while nothing outside the tables was written.
    bool GuardsIntact() const;
    uint32_t bitCalls() const { return bitCalls_; }

private:
    static constexpr uint32_t kWordGuard = 64;
    static int32_t TV_CDECL SetBit(uint32_t index, uint32_t value);
    static uint32_t TV_CDECL SetBits8(uint32_t index, uint32_t byte);
    static int32_t TV_CDECL GetBit(uint32_t index, uint8_t* out);
    static uint32_t TV_CDECL GetBits8(uint32_t index, uint8_t* out);
    static FakeHost* current_;

    framework::HostContext context_{};
    std::vector<uint16_t> wordStore_;
    std::vector<uint8_t> bits_;
    uint16_t words_, inputs_, outputs_;
    uint32_t bitCalls_ = 0;
};

}  // namespace tavrintest
