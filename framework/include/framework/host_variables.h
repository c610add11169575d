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

}  // namespace framework
