// sorvik's sheet as a whole: its caption and pages (the Status page only
// while the host is online), the Status page's refresh, the Help/About page
// and help requests; natively also Configure through DriverEntry with the
// text form driven by a script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "pages_fixture.h"

namespace {

using namespace sorvik::pages;
using framework::sheet::WindowRole;
using sorvikpages::RecordingView;

// A u8 literal is made of char8_t, which std::string does not take, so its UTF-8 bytes are reread
// as char to compare with the sheet's titles.
std::string Table(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class SorvikSheetTest : public sorvikpages::PagesTest {};

// Opens the sheet for online values 0, 1 and 2. The Status page (dialog 106) is present only for
// 1, so for 0 and 2 the third expected entry is dropped.
TEST_F(SorvikSheetTest, CaptionAndPagesWithTheStatusPageOnlyOnline) {
    using Pages = std::vector<std::pair<int, std::string>>;
    const Pages online{
        {102, Table(u8" Réglage général ")}, {103, " Stations "}, {106, "Status"}, {104, " Aide "}};
    for (uint32_t value : {0u, 1u, 2u}) {
        const framework::sheet::SheetDefinition& definition = OpenSheet(value).Definition();
        EXPECT_EQ(framework::sheet::SheetCaption(definition, 3), "Sorvik - # 3");
        Pages present;
        for (const framework::sheet::PageDefinition& page : definition.pages) {
            if (page.present)
                present.emplace_back(page.dialogId, framework::sheet::PageTitle(page));
        }
        Pages expected = online;
        if (value != 1) expected.erase(expected.begin() + 2);
        EXPECT_EQ(present, expected) << "online " << value;
    }
}

// With worderr at its default of 200, the page labels words 200 to 205. Values stay blank until
// the first 300 ms tick (299 ms is not enough) and then show as four upper-case hex digits.
TEST_F(SorvikSheetTest, StatusPageShowsTheSixWordsEvery300Ms) {
    rig.host.Word(200) = 0x0001;
    rig.host.Word(201) = 0x00AB;
    rig.host.Word(205) = 0xFFFF;
    SorvikSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.status, kStatusDialog);
    const std::vector<std::string> numbers{
        "M0200 :", "M0201 :", "M0202 :", "M0203 :", "M0204 :", "M0205 :"};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(page.Text(kStatusNumberFields[k], 16), numbers[k]);
        EXPECT_EQ(page.Text(kStatusValueFields[k], 16), "");
    }
    EXPECT_EQ(page.TimerPeriod(kRefreshTimer), 300u);
    page.AdvanceClock(sheet.status, 299);
    EXPECT_EQ(page.Text(kStatusValueFields[0], 16), "");
    page.AdvanceClock(sheet.status, 1);
    const std::vector<std::string> values{"0001", "00AB", "0000", "0000", "0000", "FFFF"};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(page.Text(kStatusValueFields[k], 16), values[k]);
    rig.host.Word(202) = 0x1234;
    page.AdvanceClock(sheet.status, 300);
    EXPECT_EQ(page.Text(kStatusValueFields[2], 16), "1234");
    // The general page moved the status words: numbers and values follow.
    use->worderr = 202;
    // The page reads worderr from the live instance, not from the sheet's copies in the fixture's
    // block. The next tick therefore renumbers the fields from M0202 and shows word 202 first.
    page.AdvanceClock(sheet.status, 300);
    EXPECT_EQ(page.Text(kStatusNumberFields[0], 16), "M0202 :");
    EXPECT_EQ(page.Text(kStatusValueFields[0], 16), "1234");
    EXPECT_EQ(page.Text(kStatusNumberFields[5], 16), "M0207 :");
    // Destroying the page stops its timer, leaving a period of 0.
    sheet.status.OnDestroy(page);
    EXPECT_EQ(page.TimerPeriod(kRefreshTimer), 0u);
}

// Status words past the host's table show "----" while their numbers still run to M0214. Only
// words 209 to 211 are read, and word 211 gives 0042.
TEST_F(SorvikSheetTest, StatusWordsBeyondTheHostsTableAreNeverRead) {
    use->worderr = 209;  // 212 words: 209 to 211 exist
    rig.host.Word(211) = 0x0042;
    SorvikSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.status, kStatusDialog);
    EXPECT_EQ(page.Text(kStatusNumberFields[5], 16), "M0214 :");
    page.AdvanceClock(sheet.status, 300);
    const std::vector<std::string> values{"0000", "0000", "0042", "----", "----", "----"};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(page.Text(kStatusValueFields[k], 16), values[k]);
}

// The Help/About page draws its version text itself, and its help button asks for the contents
// with the page as owner.
TEST_F(SorvikSheetTest, HelpAboutAndHelpOnControls) {
    SorvikSheet& sheet = OpenSheet();
    RecordingView& about = Show(sheet.helpAbout, kHelpDialog);
    framework::sheet::DrawnText drawn;
    ASSERT_TRUE(sheet.helpAbout.TextToDraw(kVersionButton, drawn));
    EXPECT_EQ(drawn.text, "Version 1.01");
    ASSERT_TRUE(about.UserClick(sheet.helpAbout, kHelpButton));
    ASSERT_EQ(about.helps.size(), 1u);
    EXPECT_EQ(about.helps[0].owner, WindowRole::Page);
    EXPECT_EQ(about.helps[0].command, platform::HelpCommand::Contents);

    // On every other page (and in the module dialog) F1 on a control opens
    // its topic in a pop-up owned by the control.
    RecordingView& general = Show(sheet.general, kGeneralDialog);
    general.UserHelp(sheet.general, kAddressEdit);
    // A request for control -1 yields no entry, so the list below holds only the address field and
    // the Status page's first value field, id 1044.
    general.UserHelp(sheet.general, -1);
    RecordingView& status = Show(sheet.status, kStatusDialog);
    status.UserHelp(sheet.status, kStatusValueFields[0]);
    std::vector<std::pair<int, WindowRole>> helps;
    for (const RecordingView* view : {&general, &status}) {
        for (const auto& h : view->helps) {
            EXPECT_EQ(h.command, platform::HelpCommand::ContextPopup);
            EXPECT_EQ(h.data, static_cast<uint32_t>(h.control));
            helps.emplace_back(h.control, h.owner);
        }
    }
    EXPECT_EQ(helps, (std::vector<std::pair<int, WindowRole>>{{kAddressEdit, WindowRole::Control},
                                                              {1044, WindowRole::Control}}));
}

}  // namespace
