// Instance records for the tests: one set up on a port, and list operations by
// the driver's own record-level operations (the record is packed: its list
// heads are never bound to a reference).
#pragma once

#include <initializer_list>

#include "entry_lists.h"
#include "exchange_guard.h"
#include "tavrin_instance.h"

namespace tavrintest {

// A record with empty lists on COM<port>: 8 data bits, 1 stop bit, its two
// error words at errorWord.
inline tavrin::TavrinInstance InstanceOnPort(int32_t port, uint16_t errorWord, int32_t speed = 9600,
                                             char parity = 'N') {
    tavrin::TavrinInstance instance{};
    instance.port = port;
    instance.speed = speed;
    instance.parity = parity;
    instance.format = 8;
    instance.stop = 1;
    instance.errorWord = errorWord;
    return instance;
}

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
