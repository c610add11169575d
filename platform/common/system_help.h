// The system's help viewer, one implementation per platform.
#pragma once

#include <cstdint>

#include "platform/help.h"

namespace platform {

bool SystemOpenHelp(void* owner, const char* file, HelpCommand command, uint32_t data);

}  // namespace platform
