// The three ordered lists of an instance: doubly linked, in insertion order,
// each entry a separate zero-filled allocation owned by the instance.
#pragma once

#include <cstdint>

#include "exchange_guard.h"
#include "tavrin_instance.h"

namespace tavrin {

// Allocates a zero-filled entry and links it at the tail (or makes it the
// head). nullptr when memory is exhausted; the list is then unchanged.
RequestEntry* AppendEntry(RequestEntry*& head);
FrameEntry* AppendEntry(FrameEntry*& head);

// The entry at position (from 0); the head for a negative position; nullptr
// at or past the end. Walks from the head and changes nothing: any thread may
// call it.
RequestEntry* EntryAt(RequestEntry* head, int32_t position);
FrameEntry* EntryAt(FrameEntry* head, int32_t position);

// The same entry for the exchange step, found from the list's cursor (kept in
// its head entry): from the entry last found, one step forward or back, so
// that the step's walk over its list costs the same at every position. The
// cursor is moved, so only code serialised with the step and with deletions
// calls this (the step itself). Removals keep the cursor right; appends do
// not move any position.
RequestEntry* CursorAt(RequestEntry* head, int32_t position);
FrameEntry* CursorAt(FrameEntry* head, int32_t position);

int32_t CountEntries(const RequestEntry* head);
int32_t CountEntries(const FrameEntry* head);

// Unlinks and frees the entry at position: the head for a negative position,
// the last entry for a position past the end, nothing on an empty list.
// Callers outside a running step go through DeleteEntry (exchange_guard.h).
void RemoveEntryAt(RequestEntry*& head, int32_t position);
void RemoveEntryAt(FrameEntry*& head, int32_t position);

// The same operations on the lists of a record. The record is packed, so its
// list heads are unaligned: code that reaches a list through its record uses
// these rather than binding a reference to a head.
RequestEntry* AppendRequest(TavrinInstance& record);
// list is Watchdogs or InitFrames; nullptr for Requests.
FrameEntry* AppendFrame(TavrinInstance& record, ListKind list);
// True when an entry was removed (false on an empty list).
bool RemoveEntryAt(TavrinInstance& record, ListKind list, int32_t position);
int32_t CountEntries(const TavrinInstance& record, ListKind list);

// Unlinks the entry at position (as RemoveEntryAt chooses it) without freeing
// it; nullptr on an empty list. The caller frees it with delete.
RequestEntry* UnlinkRequestAt(TavrinInstance& record, int32_t position);
// list is Watchdogs or InitFrames; nullptr for Requests.
FrameEntry* UnlinkFrameAt(TavrinInstance& record, ListKind list, int32_t position);

}  // namespace tavrin
