// The list cursor of the exchange step: wherever it was left, and whatever
// was appended or removed since, it finds the same entry as a walk from the
// head.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "entry_lists.h"
#include "tavrin_instance.h"

namespace {

using tavrin::FrameEntry;
using tavrin::RequestEntry;

template <class Entry>
void FreeList(Entry*& head) {
    while (head != nullptr) tavrin::RemoveEntryAt(head, 0);
}

template <class Entry>
void CheckAgainstWalks(uint32_t seed) {
    std::mt19937 random(seed);
    Entry* head = nullptr;
    for (int i = 0; i < 40; ++i) tavrin::AppendEntry(head);
    int32_t position = 0;
    for (int round = 0; round < 20000; ++round) {
        const int32_t count = tavrin::CountEntries(head);
        switch (random() % 10) {
            case 0:  // a page removes an entry anywhere (or past the end)
                tavrin::RemoveEntryAt(head, static_cast<int32_t>(random() % (count + 3)) - 1);
                break;
            case 1:  // a page appends
                if (count < 80) tavrin::AppendEntry(head);
                break;
            case 2:  // the pass starts again, or jumps
                position = static_cast<int32_t>(random() % (count + 3)) - 1;
                break;
            default:  // the pass moves on
                ++position;
                if (position > count + 1) position = 0;
                break;
        }
        ASSERT_EQ(tavrin::CursorAt(head, position), tavrin::EntryAt(head, position))
            << "round " << round << ", position " << position;
    }
    FreeList(head);
}

TEST(ListCursor, FindsWhatAWalkFromTheHeadFinds) {
    CheckAgainstWalks<RequestEntry>(1);
    CheckAgainstWalks<FrameEntry>(2);
}

TEST(ListCursor, RemovalsAroundTheRememberedEntry) {
    // Slaves 0..5; the cursor left at position 3 (slave 3).
    RequestEntry* head = nullptr;
    for (uint8_t i = 0; i < 6; ++i) tavrin::AppendEntry(head)->numescl = i;
    ASSERT_EQ(tavrin::CursorAt(head, 3)->numescl, 3);
    tavrin::RemoveEntryAt(head, 5);  // after it: nothing moves
    EXPECT_EQ(tavrin::CursorAt(head, 3)->numescl, 3);
    tavrin::RemoveEntryAt(head, 0);  // before it (the head): one place up
    EXPECT_EQ(tavrin::CursorAt(head, 3)->numescl, 4);
    tavrin::RemoveEntryAt(head, 2);  // the remembered entry itself (slave 3)
    EXPECT_EQ(tavrin::CursorAt(head, 2)->numescl, 4);
    tavrin::RemoveEntryAt(head, 2);  // and the last one
    EXPECT_EQ(tavrin::CursorAt(head, 2), nullptr);
    EXPECT_EQ(tavrin::CursorAt(head, 1)->numescl, 2);
    EXPECT_EQ(tavrin::CursorAt(head, -4)->numescl, 1);  // the head, as EntryAt
    FreeList(head);
    EXPECT_EQ(tavrin::CursorAt(head, 0), nullptr);
}

}  // namespace
