// Keeps an exchange step and the deletion of a list entry from overlapping,
// for every instance of the library.
//
// A step holds stepBusy from its start to its end; a deletion holds
// deleteBusy. A deletion requested while a step runs (a configuration page
// reached through a window message dispatched inside the step, on the same
// thread) is queued and carried out when the step ends; a deletion from
// another thread waits until the running step has ended; a step that finds a
// deletion in progress does nothing this time. Steps never wait, so nothing
// can hang.
#pragma once

#include <cstdint>

#include "tavrin_instance.h"

namespace tavrin {

enum class ListKind : uint8_t { Requests, Watchdogs, InitFrames };

// True when the step may run (stepBusy is then held until EndStep).
bool BeginStep();
// Releases stepBusy, then carries out the deletions queued meanwhile.
void EndStep();

// Deletes the entry at position of the instance's list (the head for a
// negative position, the last entry past the end, nothing on an empty list):
// at once when no step runs; after the running step when that step belongs to
// another thread; else (inside this thread's own step) when the step ends.
// Returns true when done before returning, false when queued (or refused: the
// queue of a step is full).
bool DeleteEntry(TavrinInstance& instance, ListKind list, int32_t position);

bool StepBusy();
bool DeleteBusy();

}  // namespace tavrin
