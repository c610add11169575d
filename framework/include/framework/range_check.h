#pragma once

#include <cstdint>

#include "framework/host_abi.h"

namespace framework {

// 1 when variables first .. first + count - 1 of the kind exist in the host's
// tables (or the host has range checking off: online 0), 0 otherwise.
int32_t RangeCheck(const HostContext* context, uint32_t first, uint32_t count, uint32_t kind);

// The same against the context of the latest DriverEntry call.
int32_t RangeCheck(uint32_t first, uint32_t count, uint32_t kind);

}  // namespace framework
