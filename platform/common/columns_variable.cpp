/*
 * Reads the terminal width the user set in COLUMNS, or 0 when unset or unusable.
 */
#include "columns_variable.h"

#include <cstdlib>

namespace platform {

uint32_t ColumnsFromEnvironment() {
    const char* columns = std::getenv("COLUMNS");
    if (columns == nullptr) return 0;
    char* end = nullptr;
    const long value = std::strtol(columns, &end, 10);
    // Text after the digits, as in "80x", gives 0.
    return (end != columns && *end == '\0' && value > 0 && value < 100000)
               ? static_cast<uint32_t>(value)
               : 0;
}

}  // namespace platform
