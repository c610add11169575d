// The stations page and the module dialog on memory views: the lines of the
// two lists, the dialog a double click opens, "Sauver", "Annuler", the
// capture from a simulated card and the closing question.
#include <gtest/gtest.h>

#include "pages_fixture.h"

namespace {

using namespace sorvik::pages;
using framework::sheet::MemoryView;
using framework::sheet::ModalDialog;
using framework::sheet::WindowRole;
using platform::MessageAnswer;
using sorvikpages::RecordingView;

// Each test opens the sorvik sheet on the fixture's use and shows its stations page on a recording
// view.
class StationsPageTest : public sorvikpages::PagesTest {
protected:
    // The host's online value is set before the sheet opens because the page reads it to enable
    // Capturer: 1 disables the button, while 0 and 2 leave it enabled.
    RecordingView& Open(uint32_t online = 1) {
        rig.host.SetOnline(online);
        sheet = &OpenSheet(online);
        return Show(sheet->stations, kStationsDialog);
    }
    // What the module dialog showed, and the clicks it gets before it ends.
    struct DialogSession {
        // The listed clicks toggle checkboxes, then `end` closes the dialog; the OK button is the
        // default, so changes are kept.
        explicit DialogSession(std::vector<int> clicksToMake, int endWith = kOkButton)
            : clicks(std::move(clicksToMake)), end(endWith) {}
        std::vector<int> clicks;
        int end;
        std::string caption;
        // What the two checkboxes showed when the dialog opened, before any click.
        bool input = false, output = false;
    };
    void AnswerWith(RecordingView& page, DialogSession& session) {
        // The callback answers every dialog the page opens until AnswerWith is called again. It
        // holds the session by reference, so the session must outlive the clicks.
        page.AnswerDialogs([&session](uint16_t id, ModalDialog& dialog, MemoryView& view) {
            EXPECT_EQ(id, kModuleDialog);
            session.caption = view.Caption();
            session.input = view.Checked(kInputModuleCheck);
            session.output = view.Checked(kOutputModuleCheck);
            for (int click : session.clicks) view.UserClick(dialog, click);
            view.UserClick(dialog, session.end);
        });
    }
    SorvikSheet* sheet = nullptr;
};

// Digital numbering works like this: 00 (input) gets I0000; 02, the next input, is 8 bits on at
// I0008; 03 (0x11, both) gets I0016 and O0040, since outputs start at boolout 40; 7F (output) gets
// O0048. The empty 01 gets no number.
TEST_F(StationsPageTest, LinesNumberTheVariablesAsTheExchangePacksThem) {
    use->confmodule[0x00] = 0x01;
    use->confmodule[0x02] = 0x01;
    use->confmodule[0x03] = 0x11;
    use->confmodule[0x7F] = 0x10;
    use->boolout = 40;
    for (int m = 0x84; m < 0x88; ++m) use->confmodule[m] = 0x22;
    use->confmodule[0x88] = 0x20;
    use->confmodule[0xFC] = 0x02;
    use->wordout = 1000;
    RecordingView& page = Open();

    const auto& digital = page.Lines(kDigitalList);
    // There are 128 digital addresses, 00 to 7F, one line each.
    ASSERT_EQ(digital.size(), 128u);
    EXPECT_EQ(digital[0x00], "00 - I0000");
    EXPECT_EQ(digital[0x01], "01 - ");
    EXPECT_EQ(digital[0x02], "02 - I0008");
    EXPECT_EQ(digital[0x03], "03 - I0016 / O0040");
    EXPECT_EQ(digital[0x7F], "7F - O0048");
    const auto& analog = page.Lines(kAnalogList);
    // Analog addresses 80 to FF form groups of four, giving 32 lines, each named by its first
    // address.
    ASSERT_EQ(analog.size(), 32u);
    EXPECT_EQ(analog[0], "80 - ");
    // Each group takes four words. Outputs start at wordout 1000, so the next output group, 88,
    // gets M1004. The input group at FC comes four words after 84's M0210, so it gets M0214.
    EXPECT_EQ(analog[1], "84 - I M0210 / O M1000");
    EXPECT_EQ(analog[2], "88 - O M1004");
    EXPECT_EQ(analog[31], "FC - I M0214");
    EXPECT_EQ(page.SelectedLine(kDigitalList), 0);
    EXPECT_EQ(page.SelectedLine(kAnalogList), 0);
    EXPECT_FALSE(page.On(kSaveButton));
    EXPECT_FALSE(page.On(kUndoButton));
    EXPECT_FALSE(page.On(kCaptureButton));  // the host is online

    // A fill keeps the line selected in each list.
    page.UserSelect(sheet->stations, kDigitalList, 1);
    page.UserSelect(sheet->stations, kAnalogList, 5);
    use->confmodule[0x01] = 0x10;
    // OnSetActive refills both lists from the instance, which picks up the byte changed at 01.
    sheet->stations.OnSetActive(page);
    EXPECT_EQ(page.Lines(kDigitalList)[1], "01 - O0040");
    EXPECT_EQ(page.SelectedLine(kDigitalList), 1);
    EXPECT_EQ(page.SelectedLine(kAnalogList), 5);
}

// 0x11 opens the dialog with both boxes checked; one click on output leaves 0x01, input only.
TEST_F(StationsPageTest, ModuleDialogOnADigitalAddress) {
    use->confmodule[0x05] = 0x11;
    RecordingView& page = Open();
    DialogSession session({kOutputModuleCheck});
    AnswerWith(page, session);
    ASSERT_TRUE(page.UserDoubleClick(sheet->stations, kDigitalList, 5));
    EXPECT_EQ(page.DialogsRun(), std::vector<uint16_t>{kModuleDialog});
    EXPECT_EQ(session.caption, "Sorvik adresse : 05");
    EXPECT_TRUE(session.input);
    EXPECT_TRUE(session.output);
    // The unary plus makes a failed check print the byte as a number.
    EXPECT_EQ(+use->confmodule[0x05], 0x01);
    EXPECT_EQ(page.Lines(kDigitalList)[5], "05 - I0000");
    EXPECT_EQ(page.SelectedLine(kDigitalList), 5);
    // A change kept from the dialog enables both Sauver and Annuler.
    EXPECT_TRUE(page.On(kSaveButton));
    EXPECT_TRUE(page.On(kUndoButton));

    // Ended with "Annuler": the instance keeps its byte whatever was clicked.
    DialogSession cancelled({kInputModuleCheck, kOutputModuleCheck}, kCancelButton);
    AnswerWith(page, cancelled);
    page.UserDoubleClick(sheet->stations, kDigitalList, 5);
    // The second dialog opens from the 0x01 the first one stored: input on, output off.
    EXPECT_TRUE(cancelled.input);
    EXPECT_FALSE(cancelled.output);
    EXPECT_EQ(+use->confmodule[0x05], 0x01);
}

TEST_F(StationsPageTest, ModuleDialogOnAnAnalogGroupMarksItsFourAddresses) {
    use->confmodule[0x86] = 0x80;  // bits the dialog does not own stay
    RecordingView& page = Open();
    DialogSession session({kInputModuleCheck});
    AnswerWith(page, session);
    ASSERT_TRUE(page.UserDoubleClick(sheet->stations, kAnalogList, 1));
    EXPECT_EQ(session.caption, "Sorvik adresse : 84 - 87");
    EXPECT_FALSE(session.input);
    EXPECT_EQ(+use->confmodule[0x83], 0x00);
    // Clicking input sets 0x02 in each of the group's four bytes. 86 keeps its 0x80 and becomes
    // 0x82, while 83 and 88, outside the group, stay 0.
    EXPECT_EQ(+use->confmodule[0x84], 0x02);
    EXPECT_EQ(+use->confmodule[0x85], 0x02);
    EXPECT_EQ(+use->confmodule[0x86], 0x82);
    EXPECT_EQ(+use->confmodule[0x87], 0x02);
    EXPECT_EQ(+use->confmodule[0x88], 0x00);

    // Clicking output then input moves the group from input 0x02 to output 0x20, so 86 becomes
    // 0xA0.
    DialogSession output({kOutputModuleCheck, kInputModuleCheck});
    AnswerWith(page, output);
    page.UserDoubleClick(sheet->stations, kAnalogList, 1);
    EXPECT_TRUE(output.input);
    EXPECT_EQ(+use->confmodule[0x84], 0x20);
    EXPECT_EQ(+use->confmodule[0x86], 0xA0);
    EXPECT_EQ(+use->confmodule[0x87], 0x20);
    EXPECT_EQ(page.Lines(kAnalogList)[1], "84 - O M0210");
}

TEST_F(StationsPageTest, SauverWritesTheModuleTableAndAnnulerBringsBothTablesBack) {
    use->confstation[0] = 0xF0;
    use->confmodule[0x10] = 0x01;
    RecordingView& page = Open();
    DialogSession session({kOutputModuleCheck});
    AnswerWith(page, session);
    page.UserDoubleClick(sheet->stations, kDigitalList, 0x20);
    ForgetFile();
    ASSERT_TRUE(page.UserClick(sheet->stations, kSaveButton));
    const std::string stored = Stored("sorvik_pc32_confmodule_3");
    ASSERT_EQ(stored.size(), 767u);  // read back without its last blank
    // Each address takes three characters (two hex digits and a blank), so 256 addresses less the
    // final blank give 767. Address 10 at offset 48 reads 01, and 20, set to output only, reads
    // 10.
    EXPECT_EQ(stored.substr(3 * 0x10, 3), "01 ");
    EXPECT_EQ(stored.substr(3 * 0x20, 3), "10 ");
    // Sauver on this page writes only the module table; the station file stays absent.
    EXPECT_EQ(Stored("sorvik_pc32_confstation_3"), "absent");
    EXPECT_FALSE(page.On(kSaveButton));
    EXPECT_TRUE(page.On(kUndoButton));

    use->confstation[0] = 0x00;  // as a capture would have changed it
    // Annuler brings back both tables as they were when the page opened, not as last saved.
    // Address 20 returns to 0 although Sauver wrote 10, and confstation[0] regains 0xF0.
    ASSERT_TRUE(page.UserClick(sheet->stations, kUndoButton));
    EXPECT_EQ(+use->confmodule[0x20], 0x00);
    EXPECT_EQ(+use->confmodule[0x10], 0x01);
    EXPECT_EQ(+use->confstation[0], 0xF0);
    EXPECT_EQ(page.Lines(kDigitalList)[0x20], "20 - ");
    EXPECT_FALSE(page.On(kSaveButton));
    EXPECT_FALSE(page.On(kUndoButton));
}

TEST_F(StationsPageTest, CaptureFromTheSimulatedCard) {
    rig.AddCard(0x300, sorvik_test::SorvikRig::SmallNetwork());
    // Enough for the network to start: a station and a module (not the
    // installed one).
    use->confstation[0] = 0xF0;
    use->confmodule[0x20] = 0x01;
    use->usewd = 1;
    // Online 0 leaves Capturer enabled.
    RecordingView& page = Open(0);
    ASSERT_TRUE(page.On(kCaptureButton));

    page.answer = MessageAnswer::No;
    // Answered No, the click only shows the question; the tables, the lines and the buttons stay
    // as they were.
    ASSERT_TRUE(page.UserClick(sheet->stations, kCaptureButton));
    EXPECT_EQ(page.Texts(), std::vector<std::string>{"Capturer la configuration ?"});
    EXPECT_EQ(page.messages[0].owner, WindowRole::Page);
    EXPECT_EQ(+use->confmodule[3], 0x00);
    EXPECT_EQ(page.Lines(kDigitalList)[0x20], "20 - I0000");
    EXPECT_FALSE(page.On(kSaveButton));

    page.answer = MessageAnswer::Yes;
    // Answered Yes, the card's installed tables replace the instance's. Address 3 gets 0x11 and
    // nbstation becomes 3. usewd keeps its 1, and the programmed-only module at 20 is cleared.
    page.UserClick(sheet->stations, kCaptureButton);
    EXPECT_EQ(+use->confmodule[3], 0x11);
    EXPECT_EQ(+use->nbstation, 3);
    EXPECT_EQ(+use->usewd, 1);
    // Numbering restarts from the captured table: 03 takes the first input and output, and 0A
    // takes the next inputs at I0008.
    EXPECT_EQ(page.Lines(kDigitalList)[3], "03 - I0000 / O0000");
    EXPECT_EQ(page.Lines(kDigitalList)[0x0A], "0A - I0008");
    EXPECT_EQ(page.Lines(kDigitalList)[0x20], "20 - ");
    EXPECT_EQ(page.Lines(kAnalogList)[0], "80 - I M0210");
    EXPECT_EQ(page.Lines(kAnalogList)[1], "84 - O M0210");
    EXPECT_TRUE(page.On(kSaveButton));
    EXPECT_TRUE(page.On(kUndoButton));
}

TEST_F(StationsPageTest, CaptureWithoutACardChangesNothing) {
    RecordingView& page = Open(2);  // only 1 disables the capture
    // With no card at the port, the click shows an error box and leaves Sauver disabled.
    ASSERT_TRUE(page.UserClick(sheet->stations, kCaptureButton));
    EXPECT_EQ(page.Texts(), std::vector<std::string>{
                                reinterpret_cast<const char*>(u8"Pas de carte SV-PC installée.")});
    EXPECT_EQ(page.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_FALSE(page.On(kSaveButton));
}

TEST_F(StationsPageTest, ClosingWithUnsavedModulesAsks) {
    // The loop runs once answering Yes and once No: Yes writes the module file, No leaves it
    // absent.
    for (const MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
        RecordingView& page = Open();
        DialogSession session({kInputModuleCheck});
        AnswerWith(page, session);
        page.UserDoubleClick(sheet->stations, kDigitalList, 1);
        ForgetFile();
        page.answer = answer;
        // OnApply asks only when the module table has changes not yet saved, here from the dialog.
        sheet->stations.OnApply(page);
        ASSERT_EQ(page.Texts(), std::vector<std::string>{"Sauver la configuration de modules ?"});
        EXPECT_EQ(page.messages[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(Stored("sorvik_pc32_confmodule_3") != "absent", answer == MessageAnswer::Yes);
    }
    // Nothing changed: no question.
    RecordingView& page = Open();
    // A fresh sheet with no dialog change applies without a message.
    sheet->stations.OnApply(page);
    EXPECT_TRUE(page.messages.empty());
}

}  // namespace
