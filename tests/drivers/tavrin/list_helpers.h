// List operations on an instance record for the tests, by the driver's own
// record-level operations (the record is packed: its list heads are never
// bound to a reference).
#pragma once

#include <initializer_list>

#include "entry_lists.h"
#include "exchange_guard.h"
#include "tavrin_instance.h"

namespace tavrintest {

inline tavrin::RequestEntry* AddRequest(tavrin::TavrinInstance& record) {
    return tavrin::AppendRequest(record);
}

inline tavrin::FrameEntry* AddWatchdog(tavrin::TavrinInstance& record) {
    return tavrin::AppendFrame(record, tavrin::ListKind::Watchdogs);
}

inline tavrin::FrameEntry* AddInitFrame(tavrin::TavrinInstance& record) {
    return tavrin::AppendFrame(record, tavrin::ListKind::InitFrames);
}

// Frees every entry of the three lists (no step may be running).
inline void ClearLists(tavrin::TavrinInstance& record) {
    for (tavrin::ListKind list :
         {tavrin::ListKind::Requests, tavrin::ListKind::Watchdogs, tavrin::ListKind::InitFrames}) {
        while (tavrin::CountEntries(record, list) > 0) tavrin::RemoveEntryAt(record, list, 0);
    }
}

}  // namespace tavrintest
