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
#include <type_traits>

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

// Runs edit(data) exclusive of steps and deletions as DeleteEntry runs a
// deletion: after the running step of another thread has ended (no step
// starts meanwhile), and inside this thread's own step at once. A page uses it
// to delete an entry and pass the new list heads to the live record in one go,
// so that no step of another thread sees the live record still holding the
// entry. Inside edit, entries are deleted with RemoveEntryHeld (DeleteEntry
// there would wait for itself).
void ExclusiveOfSteps(void (*edit)(void* data), void* data);
template <class Edit>
void ExclusiveOfSteps(Edit&& edit) {
    ExclusiveOfSteps([](void* data) { (*static_cast<std::remove_reference_t<Edit>*>(data))(); },
                     &edit);
}
// DeleteEntry's deletion, for use inside ExclusiveOfSteps only.
bool RemoveEntryHeld(TavrinInstance& instance, ListKind list, int32_t position);

bool StepBusy();
bool DeleteBusy();

}  // namespace tavrin
