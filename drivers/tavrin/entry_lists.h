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
// at or past the end.
RequestEntry* EntryAt(RequestEntry* head, int32_t position);
FrameEntry* EntryAt(FrameEntry* head, int32_t position);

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
void RemoveEntryAt(TavrinInstance& record, ListKind list, int32_t position);
int32_t CountEntries(const TavrinInstance& record, ListKind list);

}  // namespace tavrin
