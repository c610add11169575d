// List operations on an instance record for the tests. The record is a packed
// layout: its list heads are read and written by value, never bound to a
// reference.
#pragma once

#include "entry_lists.h"
#include "tavrin_instance.h"

namespace tavrintest {

inline tavrin::RequestEntry* AddRequest(tavrin::TavrinInstance& record) {
    tavrin::RequestEntry* head = record.requests;
    tavrin::RequestEntry* entry = tavrin::AppendEntry(head);
    record.requests = head;
    return entry;
}

inline tavrin::FrameEntry* AddWatchdog(tavrin::TavrinInstance& record) {
    tavrin::FrameEntry* head = record.watchdogs;
    tavrin::FrameEntry* entry = tavrin::AppendEntry(head);
    record.watchdogs = head;
    return entry;
}

inline tavrin::FrameEntry* AddInitFrame(tavrin::TavrinInstance& record) {
    tavrin::FrameEntry* head = record.initFrames;
    tavrin::FrameEntry* entry = tavrin::AppendEntry(head);
    record.initFrames = head;
    return entry;
}

inline void ClearLists(tavrin::TavrinInstance& record) {
    tavrin::RequestEntry* requests = record.requests;
    while (requests != nullptr) tavrin::RemoveEntryAt(requests, 0);
    record.requests = nullptr;
    tavrin::FrameEntry* watchdogs = record.watchdogs;
    while (watchdogs != nullptr) tavrin::RemoveEntryAt(watchdogs, 0);
    record.watchdogs = nullptr;
    tavrin::FrameEntry* initFrames = record.initFrames;
    while (initFrames != nullptr) tavrin::RemoveEntryAt(initFrames, 0);
    record.initFrames = nullptr;
}

}  // namespace tavrintest
