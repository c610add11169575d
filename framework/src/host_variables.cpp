// Bounded access to the host's variables.
#include "framework/host_variables.h"

#include <cstddef>
#include <cstring>

namespace framework {
namespace {

// Variables first .. first + count - 1 all exist in a table of size.
bool Exist(int64_t first, int64_t count, uint32_t size) {
    // The sum is done in 64 bits so a large count cannot wrap. With size 10: first 8, count 2
    // gives 10 <= 10 (exists); count 3 does not; any negative first is refused.
    return first >= 0 && first + count <= int64_t{size};
}

// Context must be non-null; each caller checks that before reaching here.
uint32_t Size(const HostContext* context, VariableKind kind) { return context->tableSizes[kind]; }

// The host bit index of variable n counted from base (modulo 2^32, as the
// host computes it).
uint32_t IndexOf(uint32_t base, int64_t n) { return base + static_cast<uint32_t>(n); }

// The variable number reached when the host's running index moved from
// `from` to `to`: the host's step, taken as a signed 32-bit difference.
int64_t Moved(int64_t n, uint32_t from, uint32_t to) { return n + static_cast<int32_t>(to - from); }

}  // namespace

bool WordExists(const HostContext* context, int64_t n) {
    return context != nullptr && context->words != nullptr && Exist(n, 1, Size(context, Words));
}

bool WriteWord(const HostContext* context, int64_t n, uint16_t value) {
    if (!WordExists(context, n)) return false;
    context->words[static_cast<size_t>(n)] = value;
    return true;
}

// Returns 0 both for a missing word and for a word holding 0; only WordExists tells them apart.
uint16_t ReadWord(const HostContext* context, int64_t n) {
    return WordExists(context, n) ? context->words[static_cast<size_t>(n)] : uint16_t{0};
}

namespace {

// How many of the words first .. first + count - 1 exist, from first on.
uint32_t WordRun(const HostContext* context, int64_t first, uint32_t count) {
    // Example: a table of 10 words, first 7, count 5 gives available 3 and a run of 3. First 10
    // gives 0.
    if (!WordExists(context, first)) return 0;
    const int64_t available = int64_t{Size(context, Words)} - first;
    return available < int64_t{count} ? static_cast<uint32_t>(available) : count;
}

}  // namespace

// Only the leading run of existing words is copied. The return value says how many, so a short
// return means the rest fell outside the table.
uint32_t WriteWords(const HostContext* context, int64_t first, const uint16_t* values,
                    uint32_t count) {
    const uint32_t run = values != nullptr ? WordRun(context, first, count) : 0;
    if (run != 0) std::memcpy(context->words + first, values, run * sizeof(uint16_t));
    return run;
}

uint32_t ReadWords(const HostContext* context, int64_t first, uint16_t* out, uint32_t count) {
    const uint32_t run = out != nullptr ? WordRun(context, first, count) : 0;
    if (run != 0) std::memcpy(out, context->words + first, run * sizeof(uint16_t));
    return run;
}

// The host is given the host bit index inputBase + n, not n itself. False means no callback or a
// variable outside the table.
bool SetInputBit(const HostContext* context, int64_t n, bool on) {
    if (context == nullptr || context->setBit == nullptr) return false;
    if (!Exist(n, 1, Size(context, InputBits))) return false;
    context->setBit(IndexOf(context->inputBase, n), on ? 1u : 0u);
    return true;
}

// False stands both for a bit that is off and for a bit that cannot be read.
bool GetOutputBit(const HostContext* context, int64_t n) {
    if (context == nullptr || context->getBit == nullptr) return false;
    if (!Exist(n, 1, Size(context, OutputBits))) return false;
    uint8_t value = 0;
    context->getBit(IndexOf(context->outputBase, n), &value);
    return value != 0;
}

// Two counters are kept: index_ is the host's running bit index, n_ the variable number used for
// range checks. With a null context index_ starts at 0.
InputBitWriter::InputBitWriter(const HostContext* context, int64_t first)
    : context_(context),
      index_(context != nullptr ? IndexOf(context->inputBase, first) : 0),
      n_(first) {}

// The 8-bit callback is used only when all 8 variables exist. Its returned index becomes the new
// position, and Moved turns the host's step back into variable numbers, e.g. index 100 to 108 adds
// 8 to n_. Otherwise bits go one at a time, bit 0 first, skipping absent ones, and the result is
// false even if some were set.
bool InputBitWriter::Put(uint8_t byte) {
    if (context_ != nullptr) {
        const uint32_t size = Size(context_, InputBits);
        if (context_->setBits8 != nullptr && Exist(n_, 8, size)) {
            const uint32_t next = context_->setBits8(index_, byte);
            n_ = Moved(n_, index_, next);
            index_ = next;
            return true;
        }
        for (uint32_t bit = 0; bit < 8; ++bit) {
            if (context_->setBit != nullptr && Exist(n_ + bit, 1, size)) {
                context_->setBit(index_ + bit, (byte >> bit) & 1u);
            }
        }
    }
    // Both counters move 8 on the slow path so a following call continues after this byte.
    index_ += 8;
    n_ += 8;
    return false;
}

OutputBitReader::OutputBitReader(const HostContext* context, int64_t first)
    : context_(context),
      index_(context != nullptr ? IndexOf(context->outputBase, first) : 0),
      n_(first) {}

uint8_t OutputBitReader::Take() {
    uint8_t byte = 0;
    if (context_ != nullptr) {
        const uint32_t size = Size(context_, OutputBits);
        // Mirrors Put; on the slow path absent or unreadable bits stay 0 in the returned byte.
        if (context_->getBits8 != nullptr && Exist(n_, 8, size)) {
            const uint32_t next = context_->getBits8(index_, &byte);
            n_ = Moved(n_, index_, next);
            index_ = next;
            return byte;
        }
        for (uint32_t bit = 0; bit < 8; ++bit) {
            if (context_->getBit == nullptr || !Exist(n_ + bit, 1, size)) continue;
            uint8_t value = 0;
            context_->getBit(index_ + bit, &value);
            if (value != 0) byte = static_cast<uint8_t>(byte | (1u << bit));
        }
    }
    index_ += 8;
    n_ += 8;
    return byte;
}

bool SetInputBits8(const HostContext* context, int64_t n, uint8_t byte) {
    return InputBitWriter(context, n).Put(byte);
}

uint8_t GetOutputBits8(const HostContext* context, int64_t n) {
    return OutputBitReader(context, n).Take();
}

}  // namespace framework
