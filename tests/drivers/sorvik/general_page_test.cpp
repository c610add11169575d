// The general settings page on a memory view: what it shows, the values it
// takes from each control, the station marks, the watchdog's edit, the
// address filter, and its "Sauver", "Annuler" and closing question.
#include <gtest/gtest.h>

#include "pages_fixture.h"

namespace {

using namespace sorvik::pages;
using framework::sheet::WindowRole;
using platform::MessageAnswer;
using sorvikpages::RecordingView;

// Texts of the string table as the test holds them (UTF-8 on both targets).
std::string Table(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Open builds a new sheet through OpenSheet, keeps it in sheet and shows its general page on a
// RecordingView under kGeneralDialog. Every user event below is sent to sheet->general, so a test
// that calls Open again must use the page and sheet from that call.
class GeneralPageTest : public sorvikpages::PagesTest {
protected:
    RecordingView& Open() {
        sheet = &OpenSheet();
        return Show(sheet->general, kGeneralDialog);
    }
    SorvikSheet* sheet = nullptr;
};

// The instance fields are set before Open because the page fills its controls from the instance
// when it is shown. Each check below reads back one control.
TEST_F(GeneralPageTest, ShowsTheInstanceAndPreparesTheSheet) {
    use->nbstation = 5;
    use->baud = 12;
    use->adr = 0x2A0;
    use->usewd = 1;
    use->wd = 800;
    use->worderr = 100;
    use->boolinp = 16;
    use->boolout = 24;
    use->wordinp = 300;
    use->wordout = 65535;
    RecordingView& page = Open();

    EXPECT_EQ(page.Text(kStationCountEdit, 16), "5");
    ASSERT_EQ(page.LineCount(kSpeedList), 16);
    EXPECT_EQ(page.Lines(kSpeedList).front(), "922 kBd");
    EXPECT_EQ(page.Lines(kSpeedList)[10], " 92 kBd");
    EXPECT_EQ(page.Lines(kSpeedList).back(), "  7 kBd");
    EXPECT_EQ(page.SelectedLine(kSpeedList), 12);
    // The address is shown in hexadecimal with no prefix, so 0x2A0 becomes "2A0". This matches the
    // hexadecimal filter checked at the end of this block.
    EXPECT_EQ(page.Text(kAddressEdit, 16), "2A0");
    EXPECT_TRUE(page.Checked(kWatchdogCheck));
    EXPECT_EQ(page.Text(kWatchdogEdit, 16), "800");
    EXPECT_TRUE(page.On(kWatchdogEdit));
    EXPECT_TRUE(page.On(kWatchdogUnit));
    EXPECT_EQ(page.Text(kStatusWordEdit, 16), "100");
    EXPECT_EQ(page.Text(kFirstInputEdit, 16), "16");
    EXPECT_EQ(page.Text(kFirstOutputEdit, 16), "24");
    EXPECT_EQ(page.Text(kFirstAnalogInputEdit, 16), "300");
    EXPECT_EQ(page.Text(kFirstAnalogOutputEdit, 16), "65535");
    // Save and Undo stay off until an edit is taken. The page is centred once, and its Cancel
    // button is turned into Close.
    EXPECT_FALSE(page.On(kSaveButton));
    EXPECT_FALSE(page.On(kUndoButton));
    EXPECT_EQ(page.CentredCount(), 1);
    EXPECT_TRUE(page.CancelIsClose());
    EXPECT_EQ(page.Find(kAddressEdit)->filter, framework::sheet::EditFilter::Hexadecimal);

    // Shown again and again: the speed list keeps its 16 lines.
    use->baud = 2;
    // Repeated activations must not append the lines again, while the selection follows the new
    // code 2.
    for (int i = 0; i < 3; ++i) sheet->general.OnSetActive(page);
    EXPECT_EQ(page.LineCount(kSpeedList), 16);
    EXPECT_EQ(page.SelectedLine(kSpeedList), 2);
    // A speed code outside the table selects nothing.
    use->baud = 16;
    sheet->general.OnSetActive(page);
    // 16 is one past the last index, 15, so no line is selected and SelectedLine reports -1.
    EXPECT_EQ(page.SelectedLine(kSpeedList), -1);
}

// One typed text and its outcome. field reads the member the edit writes, expected is that member
// afterwards, and taken says whether Save and Undo were switched on.
struct EditCase {
    int id;
    const char* text;
    int32_t (*field)(const sorvik::SorvikInstance& r);
    int32_t expected;  // the field afterwards (the default when not taken)
    bool taken;
};

// These readers let one table mix members of different types by widening each one to int32_t for
// the comparison.
int32_t StationCount(const sorvik::SorvikInstance& r) { return r.nbstation; }
int32_t Watchdog(const sorvik::SorvikInstance& r) { return r.wd; }
int32_t StatusWord(const sorvik::SorvikInstance& r) { return r.worderr; }
int32_t FirstInput(const sorvik::SorvikInstance& r) { return r.boolinp; }
int32_t FirstOutput(const sorvik::SorvikInstance& r) { return r.boolout; }
int32_t FirstAnalogInput(const sorvik::SorvikInstance& r) { return r.wordinp; }
int32_t FirstAnalogOutput(const sorvik::SorvikInstance& r) { return r.wordout; }
int32_t Address(const sorvik::SorvikInstance& r) { return r.adr; }

// Defaults: 2 stations, wd 500 (edit disabled: switched on first), worderr
// 200, boolinp/boolout 0, wordinp/wordout 210, adr $300.
TEST_F(GeneralPageTest, EachEditTakesWhatReadsAndDiffers) {
    // The watchdog case shows 16-bit wrapping for a value that is taken: 65636 - 65536 = 100,
    // which differs from 500 and so is taken. The status word likewise reads 65537 as 1. Text with
    // a sign, a leading space, an exponent or letters is refused.
    const EditCase cases[] = {
        {kStationCountEdit, "7", StationCount, 7, true},
        {kStationCountEdit, "0", StationCount, 2, false},
        {kStationCountEdit, "65536", StationCount, 2, false},  // low 16 bits: 0
        {kStationCountEdit, "2", StationCount, 2, false},      // no change
        {kStationCountEdit, "", StationCount, 2, false},
        {kWatchdogEdit, "65636", Watchdog, 100, true},
        {kWatchdogEdit, "1e3", Watchdog, 500, false},
        {kStatusWordEdit, "65537", StatusWord, 1, true},
        {kStatusWordEdit, "-1", StatusWord, 200, false},
        {kFirstInputEdit, "64", FirstInput, 64, true},
        {kFirstOutputEdit, " 8", FirstOutput, 0, false},
        {kFirstAnalogInputEdit, "220", FirstAnalogInput, 220, true},
        {kFirstAnalogOutputEdit, "abc", FirstAnalogOutput, 210, false},
        {kAddressEdit, "3a0", Address, 0x3A0, true},  // pasted: read as hexadecimal
        {kAddressEdit, "3g0", Address, 0x300, false},
    };
    // This copy is taken once so that each case starts from the same instance. The loop restores
    // it and reopens the page, because a taken edit changes the instance.
    const sorvik::SorvikInstance defaults = *use;
    for (const EditCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text + "\"");
        *use = defaults;
        RecordingView& page = Open();
        // The watchdog edit is disabled by default, so the check is clicked first to enable it.
        // Since the click changes usewd, Save and Undo are turned off again so that only the edit
        // under test can switch them back on.
        page.UserClick(sheet->general, kWatchdogCheck);
        page.Enable(kSaveButton, false);
        page.Enable(kUndoButton, false);
        ASSERT_TRUE(page.UserSetText(sheet->general, c.id, c.text));
        EXPECT_EQ(c.field(*use), c.expected);
        EXPECT_EQ(page.On(kSaveButton), c.taken);
        EXPECT_EQ(page.On(kUndoButton), c.taken);
    }
}

// Letters are shown in upper case. A character outside 0-9 and A-F leaves the edit empty, and the
// page does not read an empty edit, so adr keeps 0x3A0.
TEST_F(GeneralPageTest, TheAddressEditTakesHexadecimalDigitsOnly) {
    RecordingView& page = Open();
    page.UserType(sheet->general, kAddressEdit, "3a0");
    EXPECT_EQ(page.Text(kAddressEdit, 16), "3A0");
    // The unary plus promotes the member to int, so a one-byte field compares and prints as a
    // number rather than as a character.
    EXPECT_EQ(+use->adr, 0x3A0);
    page.UserType(sheet->general, kAddressEdit, "g");
    EXPECT_EQ(page.Text(kAddressEdit, 16), "");
    EXPECT_EQ(+use->adr, 0x3A0);  // an empty edit reads nothing
}

TEST_F(GeneralPageTest, TheSpeedListAndTheWatchdogCheck) {
    RecordingView& page = Open();
    page.UserSelect(sheet->general, kSpeedList, 15);
    EXPECT_EQ(+use->baud, 15);
    EXPECT_TRUE(page.On(kSaveButton));

    // The check starts off by default. The first click sets usewd and enables the edit and its
    // unit, the second click clears both again, and wd keeps 500 throughout.
    page.UserClick(sheet->general, kWatchdogCheck);
    EXPECT_EQ(+use->usewd, 1);
    EXPECT_TRUE(page.On(kWatchdogEdit));
    EXPECT_TRUE(page.On(kWatchdogUnit));
    page.UserClick(sheet->general, kWatchdogCheck);
    EXPECT_EQ(+use->usewd, 0);
    EXPECT_FALSE(page.On(kWatchdogEdit));
    EXPECT_FALSE(page.On(kWatchdogUnit));
    EXPECT_EQ(+use->wd, 500);
}

// A count of n marks entries 0 to n - 2 with 0xF0 and clears the other entries up to 30. So a
// count of 4 marks entries 0, 1 and 2 and clears the earlier mark at entry 10, while entry 31
// keeps its value.
TEST_F(GeneralPageTest, StationCountMarksTheStationsAndAnnulerRestoresTheCountOnly) {
    use->confstation[31] = 0x5A;  // the card's own answer
    use->confstation[10] = 0xF0;
    RecordingView& page = Open();
    page.UserSetText(sheet->general, kStationCountEdit, "4");
    EXPECT_EQ(+use->nbstation, 4);
    for (int i = 0; i < 32; ++i) {
        const int expected = i < 3 ? 0xF0 : i == 31 ? 0x5A : 0x00;
        EXPECT_EQ(+use->confstation[i], expected) << i;
    }
    // Beyond 32 stations the marks stop at entry 30.
    page.UserSetText(sheet->general, kStationCountEdit, "40");
    // A count of 40 would mark entries up to 38, but marks stop at entry 30, so entry 30 takes
    // 0xF0 and entry 31 still keeps 0x5A.
    EXPECT_EQ(+use->confstation[30], 0xF0);
    EXPECT_EQ(+use->confstation[31], 0x5A);
    page.UserSetText(sheet->general, kStationCountEdit, "4");

    // Several members are changed before Undo, to show that it restores each one to its value at
    // opening: count 2, speed 3, watchdog off and status word 200.
    page.UserSelect(sheet->general, kSpeedList, 0);
    page.UserClick(sheet->general, kWatchdogCheck);
    page.UserSetText(sheet->general, kStatusWordEdit, "150");
    ASSERT_TRUE(page.UserClick(sheet->general, kUndoButton));
    EXPECT_EQ(+use->nbstation, 2);
    EXPECT_EQ(+use->baud, 3);
    EXPECT_EQ(+use->usewd, 0);
    EXPECT_EQ(+use->worderr, 200);
    EXPECT_EQ(+use->confstation[2], 0xF0);  // the marks stay
    // Undo does not restore the 0xF0 at entry 10 that the count edit cleared, just as it does not
    // remove the marks that the count edits set.
    EXPECT_EQ(+use->confstation[10], 0x00);
    EXPECT_EQ(page.Text(kStationCountEdit, 16), "2");
    EXPECT_EQ(page.Text(kStatusWordEdit, 16), "200");
    EXPECT_FALSE(page.On(kSaveButton));
    EXPECT_FALSE(page.On(kUndoButton));
}

TEST_F(GeneralPageTest, SauverChecksFirstThenWritesTheGeneralHalf) {
    RecordingView& page = Open();
    // After ForgetFile, Stored reports "absent" for any key not written since, and the checks
    // below rely on this.
    ForgetFile();
    page.UserClick(sheet->general, kWatchdogCheck);
    // Both values are refused, 33 stations and a watchdog of 50. Each one gives its own message,
    // the count message first and then the watchdog message.
    page.UserSetText(sheet->general, kStationCountEdit, "33");
    page.UserSetText(sheet->general, kWatchdogEdit, "50");
    ASSERT_TRUE(page.UserClick(sheet->general, kSaveButton));
    // Table converts the u8 literal, which is char8_t since C++20 and cannot build a std::string
    // directly. The second text is a plain literal.
    EXPECT_EQ(page.Texts(),
              (std::vector<std::string>{Table(u8"Le nombre de stations est incohérant."),
                                        "Le réglage de WatchDog est incorrect."}));
    for (const auto& m : page.messages) {
        EXPECT_EQ(m.owner, WindowRole::Page);
        EXPECT_EQ(m.caption, "SORVIK");
        EXPECT_EQ(m.icon, platform::MessageIcon::Information);
    }
    // Corrected in the instance and shown at once; nothing written.
    EXPECT_EQ(page.Text(kStationCountEdit, 16), "2");
    EXPECT_EQ(page.Text(kWatchdogEdit, 16), "500");
    // The count key still reads "absent", so the failed check stopped Save before anything was
    // written, and Save stays on for another try.
    EXPECT_EQ(Stored("sorvik_pc32_nbstation_3"), "absent");
    EXPECT_TRUE(page.On(kSaveButton));

    page.messages.clear();
    // With 3 stations both values pass, and Save writes the count and the station marks. A count
    // of 3 marks entries 0 and 1, which gives the stored F0 F0 00.
    page.UserSetText(sheet->general, kStationCountEdit, "3");
    ASSERT_TRUE(page.UserClick(sheet->general, kSaveButton));
    EXPECT_TRUE(page.messages.empty());
    EXPECT_EQ(Stored("sorvik_pc32_nbstation_3"), "3");
    EXPECT_EQ(Stored("sorvik_pc32_confstation_3").substr(0, 9), "F0 F0 00 ");
    EXPECT_EQ(Stored("sorvik_pc32_confmodule_3"), "absent");  // the other half
    // Unlike Undo, which switches both buttons off, a successful Save leaves Undo on.
    EXPECT_FALSE(page.On(kSaveButton));
    EXPECT_TRUE(page.On(kUndoButton));
}

// The close is driven through OnApply. With unsaved changes it asks a yes/no question: Yes saves
// and No stores nothing. With no change it asks nothing at all.
TEST_F(GeneralPageTest, ClosingWithUnsavedChangesAsks) {
    struct Case {
        bool changed;
        MessageAnswer answer;
        const char* stored;
    };
    const sorvik::SorvikInstance defaults = *use;
    // Yes stores the edited count, 9. No and the unchanged page store nothing, so the key stays
    // "absent".
    for (const Case c :
         {Case{true, MessageAnswer::Yes, "9"}, Case{true, MessageAnswer::No, "absent"},
          Case{false, MessageAnswer::Yes, "absent"}}) {
        *use = defaults;
        RecordingView& page = Open();
        ForgetFile();
        if (c.changed) page.UserSetText(sheet->general, kStationCountEdit, "9");
        page.answer = c.answer;
        sheet->general.OnApply(page);
        if (c.changed) {
            ASSERT_EQ(page.Texts(),
                      std::vector<std::string>{Table(u8"Sauver le réglage général ?")});
            EXPECT_EQ(page.messages[0].icon, platform::MessageIcon::Question);
            EXPECT_EQ(page.messages[0].buttons, platform::MessageButtons::YesNo);
            EXPECT_EQ(page.messages[0].caption, "SORVIK");
        } else {
            EXPECT_TRUE(page.messages.empty());
        }
        EXPECT_EQ(Stored("sorvik_pc32_nbstation_3"), c.stored);
    }
}

}  // namespace
