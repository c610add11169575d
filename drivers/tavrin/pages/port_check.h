// The check that applies the port page's settings: the error words must
// exist in the host's word table, a new port must be free, and changed
// settings reopen the port at once (the exchange of a running instance goes
// on with them).
#pragma once

#include "framework/sheet/page_view.h"
#include "tavrin_instance.h"

namespace tavrin::pages {

// Checks the working record's port settings against the live record's and
// opens the port as they say. False, after a message, when they cannot be
// applied: the error words lie outside the host's words, the new port cannot
// be opened for a test (the old one stays open), or the port refuses the new
// settings (the live record's settings are reopened without RTS toggling).
bool CheckPort(const TavrinInstance& working, const TavrinInstance& live,
               framework::sheet::PageView& view);

}  // namespace tavrin::pages
