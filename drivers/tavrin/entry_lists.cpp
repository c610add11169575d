#include "entry_lists.h"

#include <cstdint>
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
Entry* AtCursor(Entry* head, int32_t position) {
    if (head == nullptr || position <= 0) return head;
    ListCursor<Entry>& cursor = head->cursor;
    Entry* entry = head;
    int32_t at = 0;
    // From the remembered entry when it is nearer than the head.
    if (cursor.entry != nullptr) {
        const int64_t distance = int64_t{position} - cursor.position;
        if ((distance < 0 ? -distance : distance) < position) {
            entry = cursor.entry;
            at = cursor.position;
        }
    }
    while (entry != nullptr && at > position) {
        entry = entry->previous;
        --at;
    }
    while (entry != nullptr && at < position) {
        entry = entry->next;
        ++at;
    }
    // Past the end nothing is remembered: the last entry found stays.
    if (entry != nullptr) cursor = {position, entry};
    return entry;
}

template <class Entry>
int32_t Count(const Entry* head) {
    int32_t count = 0;
    for (const Entry* entry = head; entry != nullptr; entry = entry->next) ++count;
    return count;
}

// Takes the entry at position out of the list, keeping the list's cursor
// right: an entry before the remembered one moves it one place up; the
// remembered entry itself gives way to the one that follows it. The cursor
// moves to the new head with the list.
template <class Entry>
Entry* Unlink(Entry*& head, int32_t position) {
    if (head == nullptr) return nullptr;
    Entry* entry = head;
    int32_t index = 0;
    // A negative position names the head; past the end, the last entry.
    for (; index < position && entry->next != nullptr; ++index) entry = entry->next;

    ListCursor<Entry> cursor = head->cursor;
    if (cursor.entry != nullptr && index < cursor.position) {
        --cursor.position;
    } else if (cursor.entry == entry) {
        cursor.entry = entry->next;
    }
    if (entry->previous != nullptr) {
        entry->previous->next = entry->next;
    } else {
        head = entry->next;
    }
    if (entry->next != nullptr) entry->next->previous = entry->previous;
    if (head != nullptr) head->cursor = cursor;
    entry->previous = nullptr;
    entry->next = nullptr;
    return entry;
}

template <class Entry>
bool RemoveAt(Entry*& head, int32_t position) {
    Entry* entry = Unlink(head, position);
    delete entry;
    return entry != nullptr;
}

}  // namespace

RequestEntry* AppendEntry(RequestEntry*& head) { return Append(head); }
FrameEntry* AppendEntry(FrameEntry*& head) { return Append(head); }

RequestEntry* EntryAt(RequestEntry* head, int32_t position) { return At(head, position); }
FrameEntry* EntryAt(FrameEntry* head, int32_t position) { return At(head, position); }

RequestEntry* CursorAt(RequestEntry* head, int32_t position) { return AtCursor(head, position); }
FrameEntry* CursorAt(FrameEntry* head, int32_t position) { return AtCursor(head, position); }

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

RequestEntry* UnlinkRequestAt(TavrinInstance& record, int32_t position) {
    RequestEntry* head = record.requests;
    RequestEntry* entry = Unlink(head, position);
    record.requests = head;
    return entry;
}

FrameEntry* UnlinkFrameAt(TavrinInstance& record, ListKind list, int32_t position) {
    if (list == ListKind::Requests) return nullptr;
    FrameEntry* head = list == ListKind::Watchdogs ? record.watchdogs : record.initFrames;
    FrameEntry* entry = Unlink(head, position);
    if (list == ListKind::Watchdogs) {
        record.watchdogs = head;
    } else {
        record.initFrames = head;
    }
    return entry;
}

bool RemoveEntryAt(TavrinInstance& record, ListKind list, int32_t position) {
    if (list == ListKind::Requests) {
        RequestEntry* entry = UnlinkRequestAt(record, position);
        delete entry;
        return entry != nullptr;
    }
    FrameEntry* entry = UnlinkFrameAt(record, list, position);
    delete entry;
    return entry != nullptr;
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
