// Bounded access to the host's variables. Every index a driver forms from its
// settings or from the wire goes through here, so that nothing is ever read or
// written outside the tables whose sizes the host gives in tableSizes.
#pragma once

#include <cstdint>

#include "framework/host_abi.h"

namespace framework {

// Word n of the host's word table, if it exists.
bool WordExists(const HostContext* context, uint32_t n);
bool WriteWord(const HostContext* context, uint32_t n, uint16_t value);  // false: not written
uint16_t ReadWord(const HostContext* context, uint32_t n);               // 0 when absent

// Input bit n (host index inputBase + n), output bit n (outputBase + n).
bool SetInputBit(const HostContext* context, uint32_t n, bool on);
bool SetInputBits8(const HostContext* context, uint32_t n, uint8_t byte);  // inputs n..n+7
bool GetOutputBit(const HostContext* context, uint32_t n);                 // false when absent
uint8_t GetOutputBits8(const HostContext* context, uint32_t n);            // outputs n..n+7

// Notes on the functions above. Word n exists iff words is set and
// n < tableSizes[4]; input bit n iff n < tableSizes[0]; output bit n iff
// n < tableSizes[1] (and the host gave the function needed). A null context
// has no variables. SetInputBits8 / GetOutputBits8 use the host's 8-bit
// function when all eight bits exist; otherwise they handle the bits that
// exist one at a time (SetInputBits8 then returns false; GetOutputBits8 gives
// 0 for the absent bits).

// Runs of bytes, as a reply or a request carries them. Input first + 8k + i
// takes bit i of bytes[k]. One setBits8 call per byte, each passed the host
// index that the previous call returned; a byte is handed over only
// while its eight inputs exist (the running index, taken relative to
// inputBase, plus 8 at most tableSizes[0]); the run stops at the first byte
// that does not fit. Returns the number of bytes stored.
uint32_t SetInputBytes(const HostContext* context, uint32_t first, const uint8_t* bytes,
                       uint32_t count);
// The reverse with getBits8 for outputs first..: fills bytes[0..count); bytes
// beyond the existing outputs are 0. Returns the number of bytes read.
uint32_t GetOutputBytes(const HostContext* context, uint32_t first, uint8_t* bytes, uint32_t count);

}  // namespace framework
