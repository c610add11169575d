// Start: checks that the card library opens and a card answers, and marks the
// instance ready for its cycles. It opens and closes the library itself and
// leaves the cycles' BusState alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/driver.h"

namespace corvane {

// String table ids (strings.inc) of the start-up messages.
inline constexpr uint32_t kDriverNotLoadedText = 2000;  // status 45
inline constexpr uint32_t kNoCardText = 2010;           // status 47
inline constexpr uint32_t kInitFailedText = 2030;       // any other status, "%d" its number

// Command 0: initbus; on status 0 exitbus, ready := 1, and 0 when exitbus
// answered 0 (else -1). On another status a message box names it and the
// result is -1, ready keeping its value. A library that cannot be loaded
// answers as status 45.
int32_t StartupCheck(framework::DriverInstance* instance);

// The message for an initbus status, as shown: the string for 45 or 47, or
// the general one with the status in place of its "%d".
void StartupMessage(uint16_t status, char* text, size_t size);

}  // namespace corvane
