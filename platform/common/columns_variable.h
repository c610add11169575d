// The width a user set in COLUMNS, for when the terminal does not tell it.
#pragma once

#include <cstdint>

namespace platform {

// COLUMNS as a whole positive number below 100000; 0 when unset or not one.
uint32_t ColumnsFromEnvironment();

}  // namespace platform
