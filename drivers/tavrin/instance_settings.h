// Creation, loading, saving and closing of a tavrin instance: the handlers the
// framework calls for those commands, and the per-part saves used by the
// configuration pages.
//
// The keys and their order are those of the description in tavrin_settings.h.
#pragma once

#include <cstdint>

#include "framework/driver.h"
#include "tavrin_instance.h"
#include "tavrin_settings.h"

namespace tavrin {

// Command 0xFFFB: the first free COM port, 9600 baud, no parity, 8 data bits,
// 1 stop bit, and one empty entry in each list (requests, watch-dogs,
// initialisation frames). 0; -1 when an entry cannot be allocated (the entries
// made so far are deleted).
int32_t CreateDefaultInstance(framework::DriverInstance* instance);

// Command 0xFFFE: settings and lists from the parameter file. 0; -1 when the
// parity key is absent (only port and speed are loaded then).
int32_t LoadInstance(framework::DriverInstance* instance);

// Command 0xFFFC: port settings, requests, watch-dogs, initialisation frames,
// in that order, one batch of writes. Always 0 (the framework answers -1
// when the parameter file could not take every write).
int32_t SaveInstance(framework::DriverInstance* instance);

// Command 0xFFFF: deletes every entry of the three lists. Always 0.
int32_t CloseInstance(framework::DriverInstance* instance);

// The parts of a save, for the configuration pages, each one batch of writes.
// Keys of positions past the saved count are left in the file; the count keys
// make them ignored. False when the parameter file could not take every write.
bool SavePortSettings(TavrinInstance& instance);
bool SaveRequests(TavrinInstance& instance);
bool SaveWatchdogs(TavrinInstance& instance);
bool SaveInitFrames(TavrinInstance& instance);

}  // namespace tavrin
