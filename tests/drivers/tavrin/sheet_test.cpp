// tavrin's sheet as a whole: its caption and pages, the Help/About page,
// help requests, and (natively) Configure through DriverEntry with the text
// form driven by a script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "sheet_fixture.h"
#include "temp_dir.h"
#if !defined(_WIN32)
#include "framework/sheet/text_form.h"
#endif

namespace {

using tavrinsheet::RecordingView;
using namespace tavrin::pages;
using framework::sheet::WindowRole;

// A sheet test that adds nothing to SheetTest, with the instance created in SetUp and closed in
// TearDown.
class TavrinSheetTest : public tavrinsheet::SheetTest {};

// Texts of the string table as the test reads them: UTF-8 on both targets
// (the table linked into tests), while texts written in the code are
// Windows-1252 on Windows.
std::string Table(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST_F(TavrinSheetTest, CaptionAndPagesInOrder) {
    const framework::sheet::SheetDefinition& definition = OpenSheet().Definition();
    // The caption ends with the instance number given, here 12.
    EXPECT_EQ(framework::sheet::SheetCaption(definition, 12),
              Table(u8" - Paramétrage TAVRIN - # 12"));
    std::vector<std::pair<int, std::string>> pages;
    for (const framework::sheet::PageDefinition& page : definition.pages) {
        pages.emplace_back(page.dialogId, framework::sheet::PageTitle(page));
    }
    // The page order is not the dialog-id order: requests (102) come before the port page (101).
    EXPECT_EQ(pages, (std::vector<std::pair<int, std::string>>{{102, "Requetes"},
                                                               {101, "Port de communication"},
                                                               {103, "Trames Watch-Dog"},
                                                               {104, Table(u8"Trames d'amorçage")},
                                                               {106, "Aide"}}));
}

TEST_F(TavrinSheetTest, HelpAboutPageShowsTheVersionAndOpensTheHelpFile) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.helpAbout, kHelpDialog);
    framework::sheet::DrawnText drawn;
    ASSERT_TRUE(sheet.helpAbout.TextToDraw(kVersionButton, drawn));
    // Only the version button has text to draw, placed at 0,0. The help button has none.
    EXPECT_EQ(drawn.text, "Driver Tavrin 1.01");
    EXPECT_EQ(drawn.x, 0);
    EXPECT_EQ(drawn.y, 0);
    EXPECT_FALSE(sheet.helpAbout.TextToDraw(kHelpButton, drawn));

    page.UserHelp(sheet.helpAbout, kHelpButton);  // F1 here opens nothing
    // A click on the help button opens the help file's contents for the whole sheet, with data 0.
    ASSERT_TRUE(page.UserClick(sheet.helpAbout, kHelpButton));
    ASSERT_EQ(page.helps.size(), 1u);
    EXPECT_EQ(page.helps[0].owner, WindowRole::Sheet);
    EXPECT_EQ(page.helps[0].command, platform::HelpCommand::Contents);
    EXPECT_EQ(page.helps[0].data, 0u);
}

TEST_F(TavrinSheetTest, HelpOnAControlOpensItsTopicInAPopUp) {
    TavrinSheet& sheet = OpenSheet();
    RecordingView& page = Show(sheet.requests, kRequestDialog);
    // Help on a control opens that control's own topic as a pop-up. The control id is passed as
    // the help data.
    page.UserHelp(sheet.requests, kTimeoutEdit);
    page.UserHelp(sheet.requests, -1);  // a control without an id: nothing
    ASSERT_EQ(page.helps.size(), 1u);
    EXPECT_EQ(page.helps[0].owner, WindowRole::Control);
    EXPECT_EQ(page.helps[0].control, kTimeoutEdit);
    EXPECT_EQ(page.helps[0].command, platform::HelpCommand::ContextPopup);
    EXPECT_EQ(page.helps[0].data, static_cast<uint32_t>(kTimeoutEdit));
    // The sheet is cancelled, so every shown page resets.
    CloseSheet(false);
}

#if !defined(_WIN32)
// Natively Configure runs the text form; tests give it a script.
class ConfigureScriptTest : public tavrinsheet::SheetTest {
protected:
    int32_t Configure(const std::string& script) {
        // The script goes into a file in the test's temporary folder, and Configure reads it
        // through the environment. Every message the sheet asks is answered "yes". stderr is
        // captured because the text form writes there, and the variables are unset so later calls
        // run unscripted.
        const std::string path = dir_.File("sheet.txt");
        testsupport::WriteText(path, script);
        setenv("TERVOLAN_CONFIGURE_SCRIPT", path.c_str(), 1);
        setenv("TERVOLAN_MESSAGE_ANSWER", "yes", 1);
        testing::internal::CaptureStderr();
        const int32_t result = host_.Call(tavrinsheet::kInstance, framework::Configure);
        output_ = testing::internal::GetCapturedStderr();
        unsetenv("TERVOLAN_CONFIGURE_SCRIPT");
        unsetenv("TERVOLAN_MESSAGE_ANSWER");
        return result;
    }
    std::vector<uint8_t> RecordBytes() {
        const auto* bytes = reinterpret_cast<const uint8_t*>(framework::InstanceAt(0));
        // This is a byte copy of the whole live record, so the test can compare it unchanged with
        // a later copy.
        return {bytes, bytes + tavrin::kRecordSize};
    }

    testsupport::TempDir dir_;
    std::string output_;
};

TEST_F(ConfigureScriptTest, ClosedWithoutChangesAnswersZeroAndKeepsTheInstance) {
    const std::vector<uint8_t> before = RecordBytes();
    // A cancelled sheet returns 0 and leaves every byte of the instance as it was. Page 3 shows
    // the watchdog heading.
    EXPECT_EQ(Configure("page 3\nshow\ncancel\n"), 0);
    EXPECT_EQ(RecordBytes(), before);
    EXPECT_NE(output_.find("---- Trame de Watch-Dog ----"), std::string::npos) << output_;
    // A script that ends without ok or cancel closes the sheet too.
    EXPECT_EQ(Configure("page 2\n"), 0);
    EXPECT_EQ(RecordBytes(), before);
}

TEST_F(ConfigureScriptTest, ConfirmedEditsReachTheInstanceAndTheFile) {
    // The script edits the first request and then the error word on page 2, and ok makes Configure
    // return 1. The typed "1a0" is read as hex, so varescl becomes 0x1A0.
    EXPECT_EQ(Configure("# the first request\n"
                        "set 1000 17\n"
                        "select 1027 1\n"
                        "type 1007 1a0\n"
                        "click 1019\n"
                        "click 1001\n"
                        "page 2\n"
                        "set 1008 6\n"
                        "click 1001\n"
                        "ok\n"),
              1);
    const tavrin::RequestEntry& request = *Live().requests;
    EXPECT_EQ(request.numescl, 17);
    EXPECT_EQ(request.numfonc, 4);
    EXPECT_EQ(request.varescl, 0x1A0);
    EXPECT_EQ(request.typevarexe, 4);
    EXPECT_EQ(+Live().errorWord, 6);
    // Both questions answered yes (TERVOLAN_MESSAGE_ANSWER).
    EXPECT_EQ(Stored("tavrin_pc32_varescl_12_0"), "416");
    EXPECT_EQ(Stored("halbrun_word_12"), "6");
    EXPECT_NE(output_.find("Sauver la liste des requetes ?"), std::string::npos) << output_;
}

TEST_F(ConfigureScriptTest, AFaultyLineCancelsTheSheet) {
    // Line 3 names no control.
    EXPECT_EQ(Configure("set 1000 5\nclick 1001\nclick 1015x\nok\n"), -1);
    EXPECT_NE(output_.find("line 3"), std::string::npos) << output_;
    // Cancelled: the current request is put back as the page loaded it.
    EXPECT_EQ(Live().requests->numescl, 0);
    EXPECT_EQ(Configure("click 1016\n"), -1);  // "Sauver" is disabled on a new page
    // The sheet has five pages, so page 6 fails, and so does an unknown command.
    EXPECT_EQ(Configure("page 6\n"), -1);
    EXPECT_EQ(Configure("frobnicate\n"), -1);
}

std::vector<std::string> g_helpCalls;

// Each help call is recorded as "file command data", with "owned" between the file and the command
// when an owner window is given.
void RecordHelp(void* owner, const char* file, platform::HelpCommand command, uint32_t data) {
    g_helpCalls.push_back(std::string(file) + (owner == nullptr ? " " : " owned ") +
                          std::to_string(static_cast<uint32_t>(command)) + " " +
                          std::to_string(data));
}

TEST_F(ConfigureScriptTest, HelpRequestsReachTheHelpFile) {
    g_helpCalls.clear();
    platform::SetHelpRecorder(&RecordHelp);
    // The help button is control 1028 on page 5.
    EXPECT_EQ(Configure("help 1010\npage 5\nclick 1028\ncancel\n"), 0);
    platform::SetHelpRecorder(nullptr);
    const std::string file = framework::HelpPath();
    // The help path ends in the help file name, so only its last 10 characters are compared.
    EXPECT_EQ(file.substr(file.size() - 10), "TAVRIN.HLP");
    // The topic of control 1010 in a pop-up (8), then the contents (3).
    EXPECT_EQ(g_helpCalls, (std::vector<std::string>{file + " 8 1010", file + " 3 0"}));
}

TEST_F(TavrinSheetTest, OnATerminalTheFormGoesOnAfterAFaultyCommand) {
    TavrinSheet& sheet = OpenSheet();
    std::istringstream typed("click 1016\nset 1000 4\npage 2\nok\n");
    std::ostringstream shown;
    framework::sheet::TextForm form(sheet.Definition(), tavrinsheet::kInstance, shown);
    // The second argument is the terminal flag. With it set, a faulty command is reported and the
    // form reads on, and the final ok returns 1.
    EXPECT_EQ(form.Run(typed, true), 1);
    const std::string text = shown.str();
    EXPECT_NE(text.find("control 1016 cannot take click"), std::string::npos) << text;
    EXPECT_NE(text.find("  1000  N° de l'esclave [4]"), std::string::npos) << text;
    EXPECT_NE(text.find("[2 Port de communication]"), std::string::npos) << text;
    EXPECT_NE(text.find("   112  (*) Sans"), std::string::npos) << text;
    // CurrentPage counts from 0, so "page 2" leaves it at 1.
    EXPECT_EQ(form.CurrentPage(), 1u);
    EXPECT_EQ(Live().requests->numescl, 0);  // edited, never applied
}

TEST_F(ConfigureScriptTest, WithoutScriptOrTerminalTheSheetCannotOpen) {
    unsetenv("TERVOLAN_CONFIGURE_SCRIPT");
    // stdin stays on /dev/null for the rest of the process. With no script and no terminal,
    // Configure returns -1.
    std::FILE* input = std::freopen("/dev/null", "r", stdin);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(host_.Call(tavrinsheet::kInstance, framework::Configure), -1);
}
#endif

}  // namespace
