// tavrin's own checks of a use read from a parameter file.
#pragma once

#include <cstdint>

#include "refhost/driver_plugin.h"
#include "tavrin_use.h"

namespace refhost::tavrin_plugin {

// Warnings (ids as listed in host/plugins/README.md): frame-text,
// count-limit, negative-timeout, negative-period, holds-line, never-sent,
// slave-zero, port, line-settings, variable-type, overlap.
void CheckTavrinUse(const TavrinSettings& settings, uint32_t instance, CheckFindings& findings);

}  // namespace refhost::tavrin_plugin
