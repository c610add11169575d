// The port page applying settings to a running instance whose COM ports are
// pseudo-terminals (natively): ports closed, opened and reopened at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>

#include "platform/serial.h"
#include "port_layer.h"
#include "pty_com_link.h"
#include "sheet_fixture.h"

namespace {

namespace fs = std::filesystem;
using tavrinsheet::RecordingView;
using namespace tavrin::pages;

class PortPagePtyTest : public tavrinsheet::SheetTest {
protected:
    void SetUp() override {
        // One folder per process, emptied first so nothing from an earlier run stays in it.
        comDir_ = fs::temp_directory_path() / ("tavrin_port_page_" + std::to_string(getpid()));
        fs::remove_all(comDir_);
        fs::create_directories(comDir_);
        // COM1 to COM3 are made pty links in comDir_ before the base SetUp. Other port numbers
        // have no link.
        for (int n : {1, 2, 3}) {
            std::string error;
            ASSERT_TRUE(ptys_.emplace_back().Open(ptycom::ComLinkPath(comDir_.string(), n), &error))
                << error;
        }
        tavrinsheet::SheetTest::SetUp();
        // Set after the base SetUp but before Start, so the instance's port is looked up in
        // comDir_.
        setenv("TERVOLAN_COM_DIR", comDir_.string().c_str(), 1);
        // A running instance on COM1 at 9600 baud.
        Live().port = 1;
        ASSERT_EQ(host_.Call(tavrinsheet::kInstance, framework::Start), 1);
    }
    void TearDown() override {
        // Table ports are closed before the base teardown and before the ptys they use are
        // destroyed.
        for (int32_t port = 1; port <= 9; ++port) tavrin::ClosePort(port);
        tavrinsheet::SheetTest::TearDown();
        ptys_.clear();
        fs::remove_all(comDir_);
    }

    // Asks the line through the table's handle. It returns 0 when GetState fails.
    static uint32_t BaudOf(int32_t port) {
        platform::serial::LineState state{};
        if (!platform::serial::GetState(tavrin::GetPortHandle(port), state)) return 0;
        return platform::serial::GetLineSettings(state).baudRate;
    }

    fs::path comDir_;
    // A deque, so emplace_back never moves a pty link that is already open.
    std::deque<ptycom::PtyComLink> ptys_;
};

TEST_F(PortPagePtyTest, SpeedAppliedToARunningInstanceReopensItsPortAtOnce) {
    EXPECT_EQ(BaudOf(1), 9600u);
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.port, kPortDialog);
    page.UserSelect(sheet.port, kSpeedList, 3);
    page.UserClick(sheet.port, kApplyButton);
    EXPECT_TRUE(page.messages.empty());
    EXPECT_EQ(+Live().speed, 19200);
    EXPECT_EQ(BaudOf(1), 19200u);
    EXPECT_EQ(page.SelectedLine(kSpeedList), 3);
}

TEST_F(PortPagePtyTest, NoPortClosesThePortAndOpensNothing) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.port, kPortDialog);
    page.UserSelect(sheet.port, kPortList, 0);  // "Aucun"
    page.UserClick(sheet.port, kApplyButton);
    EXPECT_TRUE(page.messages.empty());
    EXPECT_EQ(+Live().port, 0);
    for (int32_t port = 1; port <= 9; ++port) EXPECT_EQ(tavrin::GetPortHandle(port), nullptr);
}

TEST_F(PortPagePtyTest, APortThatCannotOpenKeepsTheOldOne) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.port, kPortDialog);
    page.UserSelect(sheet.port, kPortList, 2);
    page.UserClick(sheet.port, kApplyButton);
    ASSERT_NE(tavrin::GetPortHandle(2), nullptr);
    EXPECT_EQ(tavrin::GetPortHandle(1), nullptr);

    // COM5 is no line: refused; the live record still names the port open
    // (COM2, applied before), not the one of the sheet's opening.
    page.UserSelect(sheet.port, kPortList, 5);
    page.UserClick(sheet.port, kApplyButton);
    ASSERT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(page.messages[0].text, "Le port n'est pas disponible");
    EXPECT_EQ(page.messages[0].caption, "Erreur");
    EXPECT_EQ(+Live().port, 2);
    EXPECT_NE(tavrin::GetPortHandle(2), nullptr);
    EXPECT_EQ(page.SelectedLine(kPortList), 2);
}

TEST_F(PortPagePtyTest, UndoReopensThePortOfTheSheetsOpening) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.port, kPortDialog);
    page.UserSelect(sheet.port, kPortList, 2);
    page.UserSelect(sheet.port, kSpeedList, 4);
    page.UserClick(sheet.port, kApplyButton);
    ASSERT_NE(tavrin::GetPortHandle(2), nullptr);
    // An edit not applied, then "Annuler": the port applied last (COM2) is
    // the one closed, COM3 is never opened, COM1 opens again at 9600 baud.
    page.UserSelect(sheet.port, kPortList, 3);
    // The undo goes back to the values at the sheet's opening, not to the last applied ones. So
    // working, live and the port itself all return to COM1 at 9600.
    page.UserClick(sheet.port, kUndoButton);
    EXPECT_TRUE(page.messages.empty());
    EXPECT_EQ(tavrin::GetPortHandle(2), nullptr);
    EXPECT_EQ(tavrin::GetPortHandle(3), nullptr);
    EXPECT_EQ(BaudOf(1), 9600u);
    EXPECT_EQ(+Live().port, 1);
    EXPECT_EQ(+Live().speed, 9600);
    EXPECT_EQ(+Working().port, 1);
    EXPECT_FALSE(page.On(kUndoButton));
    EXPECT_FALSE(page.On(kSaveButton));
    EXPECT_FALSE(page.On(kApplyButton));
}

}  // namespace
