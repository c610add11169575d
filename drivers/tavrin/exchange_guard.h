// Keeps an exchange step and the deletion of a list entry from overlapping,
// for every instance of the library.
//
// A step holds stepBusy from its start to its end; a deletion from outside a
// step holds deleteBusy. A deletion requested inside a step of its own thread
// (a configuration page reached through a window message dispatched while the
// step reads, or a close command reached that way) unlinks the entry at once,
// from the record where it is asked, and the entry is freed when the step
// ends: the step may still hold it, but never walks the list again after
// dispatching messages. A deletion from another thread waits until the
// running step has ended; a step that finds a deletion in progress does
// nothing this time. Steps never wait, nothing is queued, so no deletion is
// lost and nothing can hang.
#pragma once

#include <cstdint>

#include "tavrin_instance.h"

namespace tavrin {

enum class ListKind : uint8_t { Requests, Watchdogs, InitFrames };

// True when the step may run (stepBusy is then held until EndStep).
bool BeginStep();
// Frees the entries unlinked during the step, then releases stepBusy.
void EndStep();

// Deletes the entry at position of the instance's list (the head for a
// negative position, the last entry past the end, nothing on an empty list):
// at once when no step runs, after the running step when that step belongs to
// another thread, and inside this thread's own step at once as well (the
// entry's memory is released when the step ends). Returns true when an entry
// was removed, false when the list was empty.
bool DeleteEntry(TavrinInstance& instance, ListKind list, int32_t position);

bool StepBusy();
bool DeleteBusy();

}  // namespace tavrin
