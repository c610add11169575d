// A terminal device for the monitor: a real serial port, or a pseudo-terminal
// that a simulator serves, opened raw and non-blocking with a line format and
// locked as the drivers lock their ports (so that nobody opens the port the
// monitor holds, and the monitor never takes bytes from a driver's port).
#pragma once

#include <string>

#include "line_timing.h"

namespace linemon {

// "COMn" (any case) names the port as the drivers do ($TERVOLAN_COM_DIR/com<n>,
// else /dev/ttyS<n-1>); anything else is a path.
std::string DevicePathOf(const std::string& name);

// The descriptor, or -1 with *error set. A baud rate the system has no
// constant for is refused.
int OpenLineDevice(const std::string& path, const linecodec::LineFormat& format, bool readOnly,
                   std::string* error);

}  // namespace linemon
