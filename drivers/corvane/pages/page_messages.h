// What the pages and dialogs share: whether the executor lets them change
// anything, and their error messages.
#pragma once

#include <cstdint>

#include "framework/sheet/page_view.h"

namespace corvane::pages {

// True when the host's executor is stopped (runState 0), the only state in
// which the pages change a request. Without a context nothing runs either.
bool ExecutorStopped();

// String textId in a box owned by the page or dialog, with the driver's
// caption and the error icon.
void ShowError(framework::sheet::PageView& view, uint32_t textId);

}  // namespace corvane::pages
