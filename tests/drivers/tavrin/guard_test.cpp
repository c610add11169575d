// The step/deletion guard and the cycle's bookkeeping without a line.
#include <gtest/gtest.h>

#include <vector>

#include "entry_lists.h"
#include "exchange_cycle.h"
#include "exchange_guard.h"
#include "list_helpers.h"
#include "test_host.h"

#if !defined(_WIN32)
#include <atomic>
#include <chrono>
#include <thread>
#endif

namespace {

using testsupport::TestHost;

using tavrin::ListKind;
using tavrin::TavrinInstance;

class GuardTest : public ::testing::Test {
protected:
    void TearDown() override { tavrintest::ClearLists(instance_); }
    // Requests numbered by their slave number 1..count.
    void AddRequests(int count) {
        for (int i = 1; i <= count; ++i) {
            tavrintest::AddRequest(instance_)->numescl = static_cast<uint8_t>(i);
        }
    }
    std::vector<int> Slaves() const {
        std::vector<int> slaves;
        for (auto* e = instance_.requests; e != nullptr; e = e->next) slaves.push_back(e->numescl);
        return slaves;
    }
    TavrinInstance instance_{};
};

TEST_F(GuardTest, DeletionsDuringAStepUnlinkAtOnceAndFreeAtItsEnd) {
    AddRequests(6);
    ASSERT_TRUE(tavrin::BeginStep());
    EXPECT_TRUE(tavrin::StepBusy());
    EXPECT_FALSE(tavrin::BeginStep());  // steps never nest
    tavrin::RequestEntry* first = instance_.requests;
    EXPECT_TRUE(tavrin::DeleteEntry(instance_, ListKind::Requests, 0));
    EXPECT_TRUE(tavrin::DeleteEntry(instance_, ListKind::Requests, 0));
    EXPECT_TRUE(tavrin::DeleteEntry(instance_, ListKind::Requests, 100));
    EXPECT_EQ(Slaves(), (std::vector<int>{3, 4, 5}));
    // The step may still hold what it was working on: alive until it ends
    // (AddressSanitizer would report this read after a free).
    EXPECT_EQ(first->numescl, 1);
    tavrin::EndStep();
    EXPECT_FALSE(tavrin::StepBusy());
    EXPECT_FALSE(tavrin::DeleteBusy());
    EXPECT_EQ(Slaves(), (std::vector<int>{3, 4, 5}));
}

TEST_F(GuardTest, PositionsOfADeletionOutsideASteps) {
    AddRequests(4);
    EXPECT_TRUE(tavrin::DeleteEntry(instance_, ListKind::Requests, -3));  // the head
    EXPECT_TRUE(tavrin::DeleteEntry(instance_, ListKind::Requests, 9));   // the last
    EXPECT_TRUE(tavrin::DeleteEntry(instance_, ListKind::Requests, 0));
    EXPECT_EQ(Slaves(), std::vector<int>{3});
    EXPECT_EQ(+instance_.requests->previous, nullptr);
    EXPECT_TRUE(tavrin::DeleteEntry(instance_, ListKind::Requests, 0));
    EXPECT_FALSE(tavrin::DeleteEntry(instance_, ListKind::Requests, 0));  // empty: nothing
    EXPECT_FALSE(tavrin::DeleteEntry(instance_, ListKind::InitFrames, 0));
    EXPECT_EQ(+instance_.requests, nullptr);
}

TEST_F(GuardTest, NoDeletionInsideAStepIsDropped) {
    // Far more than any fixed queue would hold; the leak check of the
    // sanitizer build sees any entry that is not freed.
    AddRequests(1000);
    ASSERT_TRUE(tavrin::BeginStep());
    int removed = 0;
    for (int i = 0; i < 1000; ++i) {
        if (tavrin::DeleteEntry(instance_, ListKind::Requests, 0)) ++removed;
    }
    EXPECT_FALSE(tavrin::DeleteEntry(instance_, ListKind::Requests, 0));  // empty now
    tavrin::EndStep();
    EXPECT_EQ(removed, 1000);
    EXPECT_EQ(+instance_.requests, nullptr);
}

TEST_F(GuardTest, StepsMoveThePhaseOnEmptyListsAndNotBeforeTheStart) {
    TestHost host({.inputs = 0, .outputs = 0, .words = 8});
    std::vector<int> phases;
    tavrin::ExchangeStep(instance_, host.context(), 3);
    EXPECT_EQ(+instance_.phase, 0);
    instance_.started = 1;
    for (int i = 0; i < 7; ++i) {
        tavrin::ExchangeStep(instance_, host.context(), 3);
        phases.push_back(+instance_.phase);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    instance_.phase = 7;  // outside 0..3: nothing
    tavrin::ExchangeStep(instance_, host.context(), 4);
    EXPECT_EQ(+instance_.phase, 7);
}

#if !defined(_WIN32)
TEST_F(GuardTest, StepsAndDeletionsFromAnotherThreadNeverOverlap) {
    // Deletions from a page thread while the cycle thread steps: every one is
    // carried out exactly once, none while a step runs, and nobody hangs.
    AddRequests(200);
    instance_.started = 1;
    TestHost host({.inputs = 0, .outputs = 0, .words = 8});
    std::atomic<bool> overlap{false};
    std::atomic<int> asked{0};
    std::thread page([&] {
        for (int i = 0; i < 150; ++i) {
            tavrin::DeleteEntry(instance_, ListKind::Requests, 0);
            ++asked;
            // In bursts, as a user clicks; a deletion from this thread waits
            // for the running step.
            if (i % 16 == 15) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    auto count = [&] {
        int n = 0;
        for (auto* e = instance_.requests; e != nullptr; e = e->next) ++n;
        return n;
    };
    while (asked < 150) {
        if (tavrin::BeginStep()) {
            // The list may not change while the step holds it.
            const int before = count();
            for (int i = 0; i < 20 && !overlap; ++i) {
                std::this_thread::yield();
                if (count() != before) overlap = true;
            }
            tavrin::EndStep();
        }
    }
    page.join();
    tavrin::ExchangeStep(instance_, host.context(), 3);  // carries out what is left
    EXPECT_FALSE(overlap);
    EXPECT_EQ(tavrin::CountEntries(+instance_.requests), 50);
    EXPECT_EQ(+instance_.requests->numescl, 151);
}
#endif

}  // namespace
