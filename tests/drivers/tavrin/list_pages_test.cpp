// The request, watch-dog and initialisation-frame pages: what they show, the
// edits they take, their buttons and the sheet's notifications, on a memory
// view of each page's template.
#include <gtest/gtest.h>

#include <atomic>

#include "entry_lists.h"
#include "exchange_guard.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "sheet_fixture.h"

namespace {

using framework::sheet::ControlEvent;
using tavrinsheet::RecordingView;
using namespace tavrin::pages;

class ListPagesTest : public tavrinsheet::SheetTest {};

TEST_F(ListPagesTest, NewInstanceShowsItsSingleEmptyRequest) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.requests, kRequestDialog);

    EXPECT_EQ(page.Lines(kRequestList), (std::vector<std::string>{"Esclave N° 000 Fonction 00"}));
    EXPECT_EQ(page.SelectedLine(kRequestList), 0);
    EXPECT_TRUE(page.On(kDeleteButton));
    EXPECT_FALSE(page.On(kApplyButton));
    EXPECT_FALSE(page.On(kUndoButton));
    EXPECT_FALSE(page.On(kSaveButton));
    EXPECT_EQ(page.Lines(kFunctionList), (std::vector<std::string>{"3", "4", "16"}));
    EXPECT_EQ(page.SelectedLine(kFunctionList), -1);  // function 0 is not offered
    EXPECT_EQ(page.Text(kRegisterEdit, 10), "0");
    EXPECT_TRUE(page.Checked(kInputRadio));  // typevarexe 0
    // The first page centres the sheet and turns its Cancel button into Close.
    EXPECT_EQ(page.CentredCount(), 1);
    EXPECT_TRUE(page.CancelIsClose());
    CloseSheet(false);
}

TEST_F(ListPagesTest, HexadecimalFieldsTakeOnlyHexDigitsInUpperCase) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& requests = Show(sheet.requests, kRequestDialog);
    ASSERT_TRUE(requests.UserType(sheet.requests, kRegisterEdit, "ffG"));
    EXPECT_EQ(requests.Text(kRegisterEdit, 10), "FF");
    EXPECT_EQ(sheet.requests.Buffer().varescl, 0xFF);
    EXPECT_TRUE(requests.On(kApplyButton));
    EXPECT_TRUE(requests.On(kUndoButton));
    // Pasted text is not filtered: what does not read as a number is not taken.
    requests.UserSetText(sheet.requests, kRegisterEdit, "1g");
    EXPECT_EQ(sheet.requests.Buffer().varescl, 0xFF);

    RecordingView& watchdogs = Show(sheet.watchdogs, kWatchdogDialog);
    ASSERT_TRUE(watchdogs.UserType(sheet.watchdogs, kFrameEdit, "00a1 z-b2"));
    EXPECT_EQ(watchdogs.Text(kFrameEdit, 200), "00A1B2");
    EXPECT_STREQ(sheet.watchdogs.Buffer().trame, "00A1B2");
    CloseSheet(false);
}

TEST_F(ListPagesTest, EditsApplyCancelAndSaveTheCurrentRequest) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.requests, kRequestDialog);
    tavrin::RequestEntry* entry = Live().requests;

    // Edits change the buffer only; the list shows the buffer's line.
    page.UserSetText(sheet.requests, kSlaveEdit, "300");  // low 8 bits: 44
    page.UserSelect(sheet.requests, kFunctionList, 2);
    page.UserClick(sheet.requests, kWordRadio);
    page.UserSetText(sheet.requests, kTimeoutEdit, "70000");  // low 16 bits: 4464
    EXPECT_EQ(page.Line(kRequestList, 0), "Esclave N° 044 Fonction 16");
    EXPECT_EQ(entry->numescl, 0);
    EXPECT_TRUE(page.On(kApplyButton));

    // "Appliquer": into the entry, shared with the live record at once.
    page.UserClick(sheet.requests, kApplyButton);
    EXPECT_EQ(entry->numescl, 44);
    EXPECT_EQ(entry->numfonc, 16);
    EXPECT_EQ(entry->typevarexe, 4);
    EXPECT_EQ(entry->timeout, 4464);
    EXPECT_EQ(+Live().requests, entry);  // the entry keeps its place
    EXPECT_FALSE(page.On(kApplyButton));
    EXPECT_TRUE(page.On(kSaveButton));

    // "Annuler": back to the entry as the page loaded it.
    page.UserClick(sheet.requests, kUndoButton);
    EXPECT_EQ(entry->numescl, 0);
    EXPECT_EQ(page.Text(kSlaveEdit, 10), "0");
    EXPECT_FALSE(page.On(kSaveButton));
    EXPECT_FALSE(page.On(kUndoButton));

    // "Sauver" (enabled by "Appliquer"): the buffer into the entry, edits not
    // applied included, and the list into the parameter file.
    EXPECT_FALSE(page.UserClick(sheet.requests, kSaveButton));
    page.UserSetText(sheet.requests, kSlaveEdit, "6");
    page.UserClick(sheet.requests, kApplyButton);
    page.UserSetText(sheet.requests, kSlaveEdit, "7");
    page.UserClick(sheet.requests, kSaveButton);
    EXPECT_EQ(entry->numescl, 7);
    EXPECT_EQ(Stored("tavrin_pc32_numescl_12_0"), "7");
    EXPECT_EQ(Stored("tavrin_pc32_nbrequete_12"), "1");
    EXPECT_FALSE(page.On(kSaveButton));
    EXPECT_FALSE(page.On(kApplyButton));
    CloseSheet(true);
    EXPECT_TRUE(page.messages.empty());  // nothing left to save: no question
}

TEST_F(ListPagesTest, AddSelectAndDeleteEntries) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.initFrames, kInitFrameDialog);

    page.UserClick(sheet.initFrames, kAddButton);
    EXPECT_EQ(sheet.initFrames.Position(), 1);
    EXPECT_EQ(page.SelectedLine(kInitFrameList), 1);
    EXPECT_TRUE(page.On(kSaveButton));
    EXPECT_EQ(tavrin::CountEntries(Live(), tavrin::ListKind::InitFrames), 2);  // shared at once

    page.UserSetText(sheet.initFrames, kSlaveEdit, "9");
    page.UserClick(sheet.initFrames, kApplyButton);
    // Selecting a line drops edits not applied and loads that entry.
    page.UserSetText(sheet.initFrames, kTimeoutEdit, "500");
    page.UserSelect(sheet.initFrames, kInitFrameList, 0);
    EXPECT_EQ(page.Text(kSlaveEdit, 10), "0");
    EXPECT_EQ(tavrin::EntryAt(+Live().initFrames, 1)->timeout, 0);

    // Deleting the current entry (0) leaves the other one, current.
    page.UserClick(sheet.initFrames, kDeleteButton);
    EXPECT_EQ(page.Lines(kInitFrameList), (std::vector<std::string>{"Esclave N° 009 Fonction 00"}));
    EXPECT_EQ(sheet.initFrames.Position(), 0);
    EXPECT_EQ(+Live().initFrames, +Working().initFrames);
    EXPECT_EQ(Live().initFrames->escl, 9);
    CloseSheet(false);
}

// The same buttons on each list page reach that page's own list and keys.
TEST_F(ListPagesTest, EachPageAddsSavesAndDeletesInItsOwnList) {
    struct Case {
        const char* name;
        uint16_t dialog;
        int listId;
        tavrin::ListKind list;
        const char* countKey;
        const char* slaveKey;
    };
    const Case cases[] = {
        {"requests", kRequestDialog, kRequestList, tavrin::ListKind::Requests,
         "tavrin_pc32_nbrequete_12", "tavrin_pc32_numescl_12_1"},
        {"watch-dogs", kWatchdogDialog, kWatchdogList, tavrin::ListKind::Watchdogs,
         "tavrin_pc32_nbwd_12", "tavrin_pc32_wdescl_12_1"},
        {"initialisation frames", kInitFrameDialog, kInitFrameList, tavrin::ListKind::InitFrames,
         "tavrin_pc32_nbamorce_12", "tavrin_pc32_amorceescl_12_1"},
    };
    TavrinSheet& sheet = OpenSheet();
    framework::sheet::Page* pages[] = {&sheet.requests, &sheet.watchdogs, &sheet.initFrames};
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        framework::sheet::Page& model = *pages[i];
        RecordingView& page = Show(model, c.dialog);
        page.UserClick(model, kAddButton);
        page.UserSetText(model, kSlaveEdit, "33");
        page.UserClick(model, kSaveButton);
        EXPECT_EQ(Stored(c.countKey), "2") << c.name;
        EXPECT_EQ(Stored(c.slaveKey), "33") << c.name;
        EXPECT_EQ(page.Line(c.listId, 1), "Esclave N° 033 Fonction 00") << c.name;
        page.UserSelect(model, c.listId, 0);
        page.UserClick(model, kDeleteButton);
        EXPECT_EQ(page.Lines(c.listId), (std::vector<std::string>{"Esclave N° 033 Fonction 00"}))
            << c.name;
        EXPECT_EQ(tavrin::CountEntries(Live(), c.list), 1) << c.name;
    }
    // The other lists were left alone by each page.
    EXPECT_EQ(Live().requests->numescl, 33);
    EXPECT_EQ(Live().watchdogs->escl, 33);
    EXPECT_EQ(Live().initFrames->escl, 33);
    CloseSheet(true);
}

TEST_F(ListPagesTest, DeletingTheOnlyRequestLeavesAnEmptyListThatNothingChanges) {
    Live().speed = 4800;  // the live record's settings and cycle state stay its own
    Live().phase = 2;
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.requests, kRequestDialog);
    Working().speed = 19200;  // an edit of the port page, not applied

    page.UserClick(sheet.requests, kDeleteButton);
    EXPECT_TRUE(page.Lines(kRequestList).empty());
    EXPECT_FALSE(page.On(kDeleteButton));
    EXPECT_TRUE(page.On(kSaveButton));
    EXPECT_EQ(+Live().requests, nullptr);
    EXPECT_EQ(+Live().speed, 4800);
    EXPECT_EQ(+Live().phase, 2);

    page.UserSetText(sheet.requests, kSlaveEdit, "5");
    page.UserClick(sheet.requests, kApplyButton);
    page.UserClick(sheet.requests, kUndoButton);
    CloseSheet(false);
    EXPECT_EQ(+Live().requests, nullptr);
    EXPECT_EQ(+Working().requests, nullptr);
}

TEST_F(ListPagesTest, FirstVariableOutsideTheHostTablesDropsTheEntrysEdits) {
    Live().requests->typevarexe = framework::Words;
    Live().requests->nbvar = 4;
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.requests, kRequestDialog);
    page.UserSetText(sheet.requests, kSlaveEdit, "3");

    page.UserSetText(sheet.requests, kFirstVariableEdit, "12");  // words 12 to 15 of 16
    EXPECT_EQ(sheet.requests.Buffer().varexe, 12);
    page.UserSetText(sheet.requests, kFirstVariableEdit, "13");  // word 16 does not exist
    EXPECT_EQ(sheet.requests.Buffer().varexe, 0);
    EXPECT_EQ(sheet.requests.Buffer().numescl, 0);
    EXPECT_EQ(page.Text(kFirstVariableEdit, 10), "0");
    EXPECT_EQ(page.Text(kSlaveEdit, 10), "0");
    EXPECT_TRUE(page.messages.empty());
    CloseSheet(false);
}

TEST_F(ListPagesTest, FramePagesOfferTheirFunctionsAndTakeEveryReportOfTheFrame) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& watchdogs = Show(sheet.watchdogs, kWatchdogDialog);
    EXPECT_EQ(watchdogs.Lines(kFunctionList), (std::vector<std::string>{"5", "6", "15", "16"}));
    watchdogs.UserSelect(sheet.watchdogs, kFunctionList, 2);
    watchdogs.UserSetText(sheet.watchdogs, kPeriodEdit, "250");
    EXPECT_EQ(watchdogs.Line(kWatchdogList, 0), "Esclave N° 000 Fonction 15");
    watchdogs.UserClick(sheet.watchdogs, kApplyButton);
    EXPECT_EQ(Live().watchdogs->fonc, 15);
    EXPECT_EQ(Live().watchdogs->periode, 250);

    // Any report of the frame edit enables "Appliquer" and "Annuler", even
    // one that changes nothing (focus).
    sheet.watchdogs.OnCommand(watchdogs, kFrameEdit, ControlEvent::Other);
    EXPECT_TRUE(watchdogs.On(kApplyButton));
    EXPECT_TRUE(watchdogs.On(kUndoButton));

    // Initialisation frames have no period: the field, if any, is not taken.
    RecordingView& inits = Show(sheet.initFrames, kInitFrameDialog);
    EXPECT_FALSE(inits.Knows(kPeriodEdit));
    inits.UserSetText(sheet.initFrames, kSlaveEdit, "2");
    const std::string longFrame(250, 'A');
    inits.UserSetText(sheet.initFrames, kFrameEdit, longFrame);
    EXPECT_EQ(std::string(sheet.initFrames.Buffer().trame), std::string(kFrameEditChars, 'A'));
    inits.UserClick(sheet.initFrames, kApplyButton);
    EXPECT_EQ(Live().initFrames->escl, 2);
    EXPECT_EQ(Live().initFrames->periode, 0);
    CloseSheet(false);
}

TEST_F(ListPagesTest, ConfirmedSheetPassesListHeadsAndAsksToSave) {
    // Requests: empty when the sheet opens, one added.
    tavrin::DeleteEntry(Live(), tavrin::ListKind::Requests, 0);
    TavrinSheet& sheet = OpenSheet();
    RecordingView& requests = Show(sheet.requests, kRequestDialog);
    RecordingView& watchdogs = Show(sheet.watchdogs, kWatchdogDialog);
    requests.UserClick(sheet.requests, kAddButton);
    requests.UserSetText(sheet.requests, kSlaveEdit, "21");
    requests.UserClick(sheet.requests, kApplyButton);
    EXPECT_EQ(+Live().requests, nullptr);  // not shared until the sheet is confirmed

    requests.answer = platform::MessageAnswer::Yes;
    watchdogs.answer = platform::MessageAnswer::No;
    watchdogs.UserClick(sheet.watchdogs, kAddButton);
    CloseSheet(true);

    ASSERT_NE(+Live().requests, nullptr);
    EXPECT_EQ(Live().requests->numescl, 21);
    EXPECT_EQ(+tavrin::Record(context_.reference).requests, +Live().requests);
    ASSERT_EQ(requests.messages.size(), 1u);
    EXPECT_EQ(requests.messages[0].text, "Sauver la liste des requetes ?");
    EXPECT_EQ(requests.messages[0].caption, "");
    EXPECT_EQ(requests.messages[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(requests.messages[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(Stored("tavrin_pc32_numescl_12_0"), "21");
    ASSERT_EQ(watchdogs.messages.size(), 1u);
    EXPECT_EQ(watchdogs.messages[0].text, "Sauver la liste des watch-dogs ?");
    EXPECT_EQ(Stored("tavrin_pc32_nbwd_12"), "absent");  // answered No
}

TEST_F(ListPagesTest, CancelledSheetPutsTheCurrentEntryBackAndKeepsAddedEntries) {
    tavrin::DeleteEntry(Live(), tavrin::ListKind::InitFrames, 0);
    TavrinSheet& sheet = OpenSheet();
    RecordingView& requests = Show(sheet.requests, kRequestDialog);
    RecordingView& inits = Show(sheet.initFrames, kInitFrameDialog);
    requests.UserSetText(sheet.requests, kSlaveEdit, "8");
    requests.UserClick(sheet.requests, kApplyButton);
    EXPECT_EQ(Live().requests->numescl, 8);
    inits.UserClick(sheet.initFrames, kAddButton);

    CloseSheet(false);
    EXPECT_EQ(Live().requests->numescl, 0);  // the entry as the page loaded it
    // The frame added to the empty list is the live record's (the sanitizer
    // build would report it lost otherwise).
    EXPECT_EQ(tavrin::CountEntries(Live(), tavrin::ListKind::InitFrames), 1);
    EXPECT_TRUE(requests.messages.empty());
}

struct StepOfAnotherThread {
    std::atomic<bool> stepping{false};
    std::atomic<bool> ended{false};
    static void Run(void* argument) {
        auto& step = *static_cast<StepOfAnotherThread*>(argument);
        if (!tavrin::BeginStep()) return;
        step.stepping = true;
        platform::SleepMs(50);
        step.ended = true;
        tavrin::EndStep();
    }
};

TEST_F(ListPagesTest, DeletionWaitsForTheStepOfAnotherThread) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.requests, kRequestDialog);
    StepOfAnotherThread step;
    platform::Thread exchange;
    ASSERT_TRUE(exchange.Start(&StepOfAnotherThread::Run, &step, platform::ThreadPriority::Normal));
    while (!step.stepping) platform::SleepMs(1);
    page.UserClick(sheet.requests, kDeleteButton);
    EXPECT_TRUE(step.ended.load());  // the deletion waited for the step
    EXPECT_EQ(+Live().requests, nullptr);
    exchange.Join();
    CloseSheet(false);
}

// A page reached through a window message that the step's own read
// dispatches: the deletion cannot wait, so it happens at once and the step
// frees the entry when it ends.
TEST_F(ListPagesTest, DeletionInsideAStepOfThisThread) {
    tavrin::AppendRequest(Live())->numescl = 2;
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.requests, kRequestDialog);
    ASSERT_TRUE(tavrin::BeginStep());
    page.UserClick(sheet.requests, kDeleteButton);  // the last request
    EXPECT_EQ(tavrin::CountEntries(Live(), tavrin::ListKind::Requests), 1);
    EXPECT_EQ(+Live().requests, +Working().requests);
    tavrin::EndStep();
    EXPECT_EQ(Live().requests->numescl, 0);
    EXPECT_EQ(Live().requests->next, nullptr);
    CloseSheet(false);
}

}  // namespace
