/*
 * Holds the input and output bit tables and the word table shared with the driver, and serves the
 * driver's bit callbacks. A 32-bit bit index falls either in the input range starting at
 * inputBase_ or in the output range starting at outputBase_; the constructor rejects overlapping
 * ranges, so at most one range matches. The word table sits between guard words on each side,
 * which CheckWordGuards verifies and restores. The static Entry functions forward to the
 * HostVariables installed by ScopedCurrent, or count an orphan and return the same neutral values
 * a normal call would.
 */
#include "refhost/host_variables.h"

#include <atomic>
#include <stdexcept>

namespace refhost {

namespace {

std::atomic<HostVariables*> current{nullptr};
std::atomic<uint64_t> orphanCalls{0};

// Testing >= first keeps the subtraction from wrapping. With base 100 and count 16, index 115
// gives 15 (inside), 116 gives 16 (outside), and 99 fails the first test.
bool Inside(uint32_t index, uint32_t base, size_t count) {
    return index >= base && index - base < count;
}

std::string BitString(const std::vector<uint8_t>& bits) {
    std::string text(bits.size(), '0');
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != 0) text[i] = '1';
    }
    return text;
}

}  // namespace

HostVariables::HostVariables(const VariableCounts& counts, FaultLog& faults)
    : faults_(faults),
      inputBase_(counts.inputBase),
      outputBase_(counts.outputBase == VariableCounts::kOutputsAfterInputs
                      ? counts.inputBase + counts.inputs
                      : counts.outputBase),
      wordCount_(counts.words) {
    if (counts.inputs > kMaxCount || counts.outputs > kMaxCount || counts.words > kMaxCount) {
        throw std::invalid_argument("a variable count is above 65535");
    }
    // The ends are summed in 64 bits so they cannot wrap before the limit is compared.
    const uint64_t inputEnd = uint64_t{inputBase_} + counts.inputs;
    const uint64_t outputEnd = uint64_t{outputBase_} + counts.outputs;
    if (inputEnd > UINT32_MAX || outputEnd > UINT32_MAX) {
        throw std::invalid_argument("the bit ranges leave the 32-bit index space");
    }
    // This is a half-open interval test, and an empty range never overlaps. Inputs [0,32) with
    // outputs [16,48) throw, because 0 < 48 and 16 < 32.
    if (counts.inputs != 0 && counts.outputs != 0 && inputBase_ < outputEnd &&
        outputBase_ < inputEnd) {
        throw std::invalid_argument("the input and output bit ranges overlap");
    }
    inputs_.assign(counts.inputs, 0);
    outputs_.assign(counts.outputs, 0);
    // The layout is kGuardWords guards, then the real words, then kGuardWords more guards.
    words_.assign(kGuardWords + counts.words + kGuardWords, 0);
    for (size_t i = 0; i < kGuardWords; ++i) {
        words_[i] = kWordGuard;
        words_[kGuardWords + counts.words + i] = kWordGuard;
    }
}

uint8_t* HostVariables::BitAt(uint32_t index) {
    if (Inside(index, inputBase_, inputs_.size())) return &inputs_[index - inputBase_];
    if (Inside(index, outputBase_, outputs_.size())) return &outputs_[index - outputBase_];
    return nullptr;
}

void HostVariables::BitFault(const char* function, uint32_t index, const char* what) {
    faults_.Add(FaultKind::Bit, std::string(function) + "(" + std::to_string(index) + "): " + what);
}

int32_t HostVariables::SetBit(uint32_t index, uint32_t value) {
    uint8_t* bit = BitAt(index);
    if (bit == nullptr) {
        BitFault("setBit", index, "index outside the host's bit space, nothing written");
        return 0;
    }
    *bit = (value & 0xFFu) != 0 ? 1 : 0;
    return 0;
}

// Bit k of byte goes to index+k, least significant first. Out-of-range bits are skipped and give
// one fault for the whole call. The return value index+8 lets the caller step to the next group.
uint32_t HostVariables::SetBits8(uint32_t index, uint32_t byte) {
    bool outside = false;
    for (uint32_t k = 0; k < 8; ++k) {
        uint8_t* bit = BitAt(index + k);
        if (bit == nullptr) {
            outside = true;
            continue;
        }
        *bit = static_cast<uint8_t>((byte >> k) & 1u);
    }
    if (outside) {
        BitFault("setBits8", index, "bits outside the host's bit space, those not written");
    }
    return index + 8;
}

int32_t HostVariables::GetBit(uint32_t index, uint8_t* out) {
    if (out == nullptr) {
        BitFault("getBit", index, "null result pointer");
        return 0;
    }
    const uint8_t* bit = BitAt(index);
    if (bit == nullptr) {
        BitFault("getBit", index, "index outside the host's bit space, read as 0");
        *out = 0;
        return 0;
    }
    *out = *bit;
    return 0;
}

// This mirrors SetBits8. For example, bits 1,0,1,0,0,0,0,0 from index onward give 0x05, and
// unmapped bits read as 0.
uint32_t HostVariables::GetBits8(uint32_t index, uint8_t* out) {
    if (out == nullptr) {
        BitFault("getBits8", index, "null result pointer");
        return index + 8;
    }
    bool outside = false;
    uint8_t byte = 0;
    for (uint32_t k = 0; k < 8; ++k) {
        const uint8_t* bit = BitAt(index + k);
        if (bit == nullptr) {
            outside = true;
        } else if (*bit != 0) {
            byte = static_cast<uint8_t>(byte | (1u << k));
        }
    }
    if (outside) {
        BitFault("getBits8", index, "bits outside the host's bit space, read as 0");
    }
    *out = byte;
    return index + 8;
}

// n counts from 0 within the input table, not in the driver's index space; out of range reads as
// off.
bool HostVariables::Input(uint32_t n) const { return n < inputs_.size() && inputs_[n] != 0; }

void HostVariables::SetInput(uint32_t n, bool on) {
    if (n < inputs_.size()) inputs_[n] = on ? 1 : 0;
}

bool HostVariables::Output(uint32_t n) const { return n < outputs_.size() && outputs_[n] != 0; }

void HostVariables::SetOutput(uint32_t n, bool on) {
    if (n < outputs_.size()) outputs_[n] = on ? 1 : 0;
}

void HostVariables::SetOutputByte(uint32_t n, uint8_t value) {
    // The raw value is stored, so any non-zero byte later reads as on.
    if (n < outputs_.size()) outputs_[n] = value;
}

void HostVariables::ClearOutputs() { outputs_.assign(outputs_.size(), 0); }

std::string HostVariables::InputString() const { return BitString(inputs_); }
std::string HostVariables::OutputString() const { return BitString(outputs_); }

// i moves outward from the table on both sides. Each damaged guard is reported and then rewritten,
// so one overwrite is reported only once.
bool HostVariables::CheckWordGuards() {
    bool intact = true;
    for (size_t i = 0; i < kGuardWords; ++i) {
        // words_[kGuardWords - 1] is the guard directly before word 0.
        uint16_t& before = words_[kGuardWords - 1 - i];  // word -1 - i
        uint16_t& after = words_[kGuardWords + wordCount_ + i];
        if (before != kWordGuard) {
            faults_.Add(FaultKind::Guard, "word table: word -" + std::to_string(i + 1) +
                                              " (before the table) was written");
            before = kWordGuard;
            intact = false;
        }
        if (after != kWordGuard) {
            faults_.Add(FaultKind::Guard, "word table: word " + std::to_string(wordCount_ + i) +
                                              " (past the end of a table of " +
                                              std::to_string(wordCount_) + " words) was written");
            after = kWordGuard;
            intact = false;
        }
    }
    return intact;
}

HostVariables* HostVariables::Current() { return current.load(); }

HostVariables::ScopedCurrent::ScopedCurrent(HostVariables* variables)
    : previous_(current.exchange(variables)) {}

HostVariables::ScopedCurrent::~ScopedCurrent() { current.store(previous_); }

uint64_t HostVariables::OrphanCalls() { return orphanCalls.load(); }

// With no current object, each entry returns the value a normal call would (0, or index + 8) and
// zeroes the result byte if one is given.
int32_t TV_CDECL HostVariables::SetBitEntry(uint32_t index, uint32_t value) {
    HostVariables* variables = current.load();
    if (variables == nullptr) {
        ++orphanCalls;
        return 0;
    }
    return variables->SetBit(index, value);
}

uint32_t TV_CDECL HostVariables::SetBits8Entry(uint32_t index, uint32_t byte) {
    HostVariables* variables = current.load();
    if (variables == nullptr) {
        ++orphanCalls;
        return index + 8;
    }
    return variables->SetBits8(index, byte);
}

int32_t TV_CDECL HostVariables::GetBitEntry(uint32_t index, uint8_t* out) {
    HostVariables* variables = current.load();
    if (variables == nullptr) {
        ++orphanCalls;
        if (out != nullptr) *out = 0;
        return 0;
    }
    return variables->GetBit(index, out);
}

uint32_t TV_CDECL HostVariables::GetBits8Entry(uint32_t index, uint8_t* out) {
    HostVariables* variables = current.load();
    if (variables == nullptr) {
        ++orphanCalls;
        if (out != nullptr) *out = 0;
        return index + 8;
    }
    return variables->GetBits8(index, out);
}

}  // namespace refhost
