// Bounded access to the host's variables. Every index a driver forms from its
// settings or from the wire goes through here, so that nothing is ever read or
// written outside the tables whose sizes the host gives in tableSizes.
//
// Variable numbers are taken as a driver computes them (a first variable from
// the settings plus an offset): a negative number, or one at or beyond the
// size of its table, names no variable. A null context has no variables; a
// bit function the host did not give reaches no bit.
#pragma once

#include <cstdint>

#include "framework/host_abi.h"

namespace framework {

// Word n of the host's word table (element n of words).
bool WordExists(const HostContext* context, int64_t n);
bool WriteWord(const HostContext* context, int64_t n, uint16_t value);  // false: not written
uint16_t ReadWord(const HostContext* context, int64_t n);               // 0 when absent

// Words first .. first + count - 1 that exist, in one copy: those from first
// up to the table's end (none when first is not a word). Returns how many
// were copied: from values into the table, or from the table into out (the
// rest of out is left as it was).
uint32_t WriteWords(const HostContext* context, int64_t first, const uint16_t* values,
                    uint32_t count);
uint32_t ReadWords(const HostContext* context, int64_t first, uint16_t* out, uint32_t count);

// Input bit n (host index inputBase + n), output bit n (outputBase + n).
bool SetInputBit(const HostContext* context, int64_t n, bool on);  // false: not written
bool GetOutputBit(const HostContext* context, int64_t n);          // false when absent

// Eight bits at a time, following the host's running index: each 8-bit call
// is handed the index that the previous one returned (as the host interface
// asks), and the inputs or outputs it reaches are counted from there.
//
// Eight bits that all exist go over in one setBits8 / getBits8 call. At a
// table's edge (or without the 8-bit function) the bits that exist go one at
// a time through setBit / getBit; absent outputs read as 0. Either way the
// cursor then stands eight bits further.
class InputBitWriter {
public:
    InputBitWriter(const HostContext* context, int64_t first);
    // Inputs n..n+7 at the cursor take bits 0..7 of byte. True when all eight
    // went over in one setBits8 call.
    bool Put(uint8_t byte);

private:
    const HostContext* context_;
    uint32_t index_;  // host bit index of the next input
    int64_t n_;       // its input number
};

class OutputBitReader {
public:
    OutputBitReader(const HostContext* context, int64_t first);
    // Outputs n..n+7 at the cursor as bits 0..7.
    uint8_t Take();

private:
    const HostContext* context_;
    uint32_t index_;  // host bit index of the next output
    int64_t n_;       // its output number
};

// One byte at n: inputs n..n+7 take the byte, outputs n..n+7 give it.
bool SetInputBits8(const HostContext* context, int64_t n, uint8_t byte);
uint8_t GetOutputBits8(const HostContext* context, int64_t n);

}  // namespace framework
