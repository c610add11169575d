// The port page on a memory view: what it shows, the edits it takes, and the
// check that applies them when no port has to be opened (port_page_pty_test
// opens real lines).
#include <gtest/gtest.h>

#include "sheet_fixture.h"

namespace {

using tavrinsheet::RecordingView;
using namespace tavrin::pages;

// The fixture adds nothing to SheetTest; every check here runs on the memory view.
class PortPageTest : public tavrinsheet::SheetTest {};

TEST_F(PortPageTest, ShowsTheWorkingRecord) {
    Live().speed = 1200;  // from a parameter file: not offered
    Live().parity = 'e';
    Live().port = 3;
    Live().stop = 2;
    Live().errorWord = 5;
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.port, kPortDialog);

    // Nine lines: "Aucun" and then COM1: to COM8:, so a port number equals its line index.
    EXPECT_EQ(page.LineCount(kPortList), 9);
    EXPECT_EQ(page.Line(kPortList, 0), "Aucun");
    EXPECT_EQ(page.Line(kPortList, 8), "COM8:");
    EXPECT_EQ(page.Line(kSpeedList, 9), "256000");
    EXPECT_EQ(page.SelectedLine(kSpeedList), -1);
    EXPECT_EQ(page.SelectedLine(kPortList), 3);
    EXPECT_FALSE(page.Checked(kNoParityRadio));
    EXPECT_TRUE(page.Checked(kEvenParityRadio));
    EXPECT_FALSE(page.Checked(kOneStopRadio));
    EXPECT_TRUE(page.Checked(kTwoStopsRadio));
    EXPECT_EQ(page.Text(kErrorWordEdit, 10), "5");
    EXPECT_FALSE(page.On(kApplyButton));
    EXPECT_FALSE(page.On(kUndoButton));
    EXPECT_FALSE(page.On(kSaveButton));
    framework::sheet::DrawnText label;
    ASSERT_TRUE(sheet.port.TextToDraw(kErrorWordLabel, label));
    EXPECT_EQ(label.text, "2 mots d'erreur : M");
    EXPECT_EQ(label.x, 1);
    EXPECT_EQ(label.y, 1);
    // COM9 and a port not found select nothing.
    for (int32_t port : {9, -1, 65535}) {
        // Each port value reopens the sheet, so the page is built again from the live record.
        Live().port = port;
        TavrinSheet& again = OpenSheet();
        EXPECT_EQ(Show(again.port, kPortDialog).SelectedLine(kPortList), -1) << port;
    }
}

TEST_F(PortPageTest, EditsGoToTheWorkingRecordOnly) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.port, kPortDialog);
    page.UserSelect(sheet.port, kPortList, 4);
    page.UserSelect(sheet.port, kSpeedList, 3);
    page.UserClick(sheet.port, kOddParityRadio);
    page.UserClick(sheet.port, kTwoStopsRadio);
    page.UserSetText(sheet.port, kErrorWordEdit, "65537");  // low 16 bits: 1
    EXPECT_EQ(+Working().port, 4);
    EXPECT_EQ(+Working().speed, 19200);
    EXPECT_EQ(+Working().parity, 'o');
    EXPECT_EQ(+Working().stop, 2);
    EXPECT_EQ(+Working().errorWord, 1);
    EXPECT_TRUE(page.On(kApplyButton));
    // Live keeps the fixture's defaults (-1, 9600, 'N'), because edits only reach the working
    // record until applied.
    EXPECT_EQ(+Live().port, -1);
    EXPECT_EQ(+Live().speed, 9600);
    EXPECT_EQ(+Live().parity, 'N');
}

TEST_F(PortPageTest, ErrorWordsMustLieInTheHostsWords) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.port, kPortDialog);

    // 16 words: N = 15 would need word 16.
    page.UserSetText(sheet.port, kErrorWordEdit, "15");
    // The refusal keeps errorWord at its live value and turns Apply and Save off.
    page.UserClick(sheet.port, kApplyButton);
    ASSERT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(page.messages[0].text, "Variables hors zone !");
    EXPECT_EQ(page.messages[0].caption, "Erreur");
    EXPECT_EQ(page.messages[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(+Live().errorWord, 0);
    EXPECT_EQ(page.Text(kErrorWordEdit, 10), "0");  // the live record again
    EXPECT_FALSE(page.On(kApplyButton));
    EXPECT_FALSE(page.On(kSaveButton));

    // N = 14: words 14 and 15. The port settings are unchanged: nothing opens.
    page.UserSetText(sheet.port, kErrorWordEdit, "14");
    page.UserClick(sheet.port, kApplyButton);
    // Still one message, the one from the refusal above; this apply adds none.
    EXPECT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(+Live().errorWord, 14);
    EXPECT_TRUE(page.On(kUndoButton));
    EXPECT_TRUE(page.On(kSaveButton));
    page.UserClick(sheet.port, kSaveButton);
    // Saving writes the applied error word under this key, then turns Save off again.
    EXPECT_EQ(Stored("halbrun_word_12"), "14");
    EXPECT_FALSE(page.On(kSaveButton));

    // With range checking off (online 0) every word is accepted.
    host_.SetOnline(0);
    page.UserSetText(sheet.port, kErrorWordEdit, "60000");
    page.UserClick(sheet.port, kApplyButton);
    EXPECT_EQ(+Live().errorWord, 60000);
}

TEST_F(PortPageTest, ConfirmedSheetAsksToSaveWhatWasApplied) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.port, kPortDialog);
    page.UserSetText(sheet.port, kErrorWordEdit, "3");
    page.UserClick(sheet.port, kApplyButton);
    page.UserSetText(sheet.port, kErrorWordEdit, "4");  // after "Appliquer": not applied
    // The sheet is confirmed after something was applied but not saved. It asks once, and the
    // stored values are the applied ones: 3 rather than the later edit 4, and the live port -1.
    CloseSheet(true);

    ASSERT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(page.messages[0].text, "Sauver la configuration du port ?");
    EXPECT_EQ(page.messages[0].icon, platform::MessageIcon::Question);
    EXPECT_EQ(page.messages[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(Stored("halbrun_word_12"), "3");
    EXPECT_EQ(Stored("tavrin_pc32_port_12"), "-1");
}

TEST_F(PortPageTest, UnconfirmedEditsAreNeitherAppliedNorAsked) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.port, kPortDialog);
    page.UserSetText(sheet.port, kErrorWordEdit, "3");
    CloseSheet(true);  // "Sauver" was never enabled
    EXPECT_TRUE(page.messages.empty());
    EXPECT_EQ(+Live().errorWord, 0);
    // Nothing applied means nothing written, so the key stays absent.
    EXPECT_EQ(Stored("halbrun_word_12"), "absent");
}

}  // namespace
