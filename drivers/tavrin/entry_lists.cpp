#include "entry_lists.h"

#include <new>

namespace tavrin {
namespace {

template <class Entry>
Entry* Append(Entry*& head) {
    Entry* entry = new (std::nothrow) Entry{};  // value-initialised: all zero
    if (entry == nullptr) return nullptr;
    if (head == nullptr) {
        head = entry;
        return entry;
    }
    Entry* last = head;
    while (last->next != nullptr) last = last->next;
    last->next = entry;
    entry->previous = last;
    return entry;
}

template <class Entry>
Entry* At(Entry* head, int32_t position) {
    if (position < 0) return head;
    Entry* entry = head;
    for (int32_t i = 0; entry != nullptr && i < position; ++i) entry = entry->next;
    return entry;
}

template <class Entry>
int32_t Count(const Entry* head) {
    int32_t count = 0;
    for (const Entry* entry = head; entry != nullptr; entry = entry->next) ++count;
    return count;
}

template <class Entry>
void RemoveAt(Entry*& head, int32_t position) {
    if (head == nullptr) return;
    Entry* entry = head;
    // A negative position names the head; past the end, the last entry.
    for (int32_t i = 0; i < position && entry->next != nullptr; ++i) entry = entry->next;
    if (entry->previous != nullptr) {
        entry->previous->next = entry->next;
    } else {
        head = entry->next;
    }
    if (entry->next != nullptr) entry->next->previous = entry->previous;
    delete entry;
}

}  // namespace

RequestEntry* AppendEntry(RequestEntry*& head) { return Append(head); }
FrameEntry* AppendEntry(FrameEntry*& head) { return Append(head); }

RequestEntry* EntryAt(RequestEntry* head, int32_t position) { return At(head, position); }
FrameEntry* EntryAt(FrameEntry* head, int32_t position) { return At(head, position); }

int32_t CountEntries(const RequestEntry* head) { return Count(head); }
int32_t CountEntries(const FrameEntry* head) { return Count(head); }

void RemoveEntryAt(RequestEntry*& head, int32_t position) { RemoveAt(head, position); }
void RemoveEntryAt(FrameEntry*& head, int32_t position) { RemoveAt(head, position); }

// The heads are copied out of the record and back: reading and writing a
// member of the packed record is fine, a reference to it is not.
RequestEntry* AppendRequest(TavrinInstance& record) {
    RequestEntry* head = record.requests;
    RequestEntry* entry = Append(head);
    record.requests = head;
    return entry;
}

FrameEntry* AppendFrame(TavrinInstance& record, ListKind list) {
    if (list == ListKind::Requests) return nullptr;
    FrameEntry* head = list == ListKind::Watchdogs ? record.watchdogs : record.initFrames;
    FrameEntry* entry = Append(head);
    if (list == ListKind::Watchdogs) {
        record.watchdogs = head;
    } else {
        record.initFrames = head;
    }
    return entry;
}

void RemoveEntryAt(TavrinInstance& record, ListKind list, int32_t position) {
    switch (list) {
        case ListKind::Requests: {
            RequestEntry* head = record.requests;
            RemoveAt(head, position);
            record.requests = head;
            break;
        }
        case ListKind::Watchdogs: {
            FrameEntry* head = record.watchdogs;
            RemoveAt(head, position);
            record.watchdogs = head;
            break;
        }
        case ListKind::InitFrames: {
            FrameEntry* head = record.initFrames;
            RemoveAt(head, position);
            record.initFrames = head;
            break;
        }
    }
}

int32_t CountEntries(const TavrinInstance& record, ListKind list) {
    switch (list) {
        case ListKind::Requests:
            return Count(record.requests);
        case ListKind::Watchdogs:
            return Count(record.watchdogs);
        case ListKind::InitFrames:
            return Count(record.initFrames);
    }
    return 0;
}

}  // namespace tavrin
