// Creation, loading, saving and closing of a tavrin instance: the handlers the
// framework calls for those commands, and the per-part saves used by the
// configuration pages.
//
// Settings live in the section of the project parameter file shared by all
// drivers, under keys made of a prefix and the instance's host word ("%d"),
// with "_<position>" added for list entries ("%d_%d").
#pragma once

#include <cstdint>

#include "framework/driver.h"
#include "tavrin_instance.h"

namespace tavrin {

// Most entries read into one list from a parameter file. The file is editable
// by hand; a count above this bound is cut to it (a negative count reads as 0)
// so that a damaged count neither hangs the host nor exhausts its memory.
inline constexpr int32_t kMaxLoadedEntries = 1000;

// Command 0xFFFB: the first free COM port, 9600 baud, no parity, 8 data bits,
// 1 stop bit, and one empty entry in each list (requests, watch-dogs,
// initialisation frames). 0; -1 when an entry cannot be allocated (the entries
// made so far are deleted).
int32_t CreateDefaultInstance(framework::DriverInstance* instance);

// Command 0xFFFE: settings and lists from the parameter file. 0; -1 when the
// parity key is absent (only port and speed are loaded then).
int32_t LoadInstance(framework::DriverInstance* instance);

// Command 0xFFFC: port settings, requests, watch-dogs, initialisation frames,
// in that order. Always 0.
int32_t SaveInstance(framework::DriverInstance* instance);

// Command 0xFFFF: deletes every entry of the three lists. Always 0.
int32_t CloseInstance(framework::DriverInstance* instance);

// The parts of a save, for the configuration pages. Keys of positions past
// the saved count are left in the file; the count keys make them ignored.
void SavePortSettings(TavrinInstance& instance);
void SaveRequests(TavrinInstance& instance);
void SaveWatchdogs(TavrinInstance& instance);
void SaveInitFrames(TavrinInstance& instance);

}  // namespace tavrin
