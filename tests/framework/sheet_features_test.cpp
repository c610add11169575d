// The sheet shell's features as a driver's pages use them, on sheetdemo's
// pages: modal dialogs, edit filters, fixed-pitch fonts, hidden controls,
// timers, pages present under a condition, the Help/About variant, and
// (natively) the text form around them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "demo_pages.h"
#include "framework/sheet/dialog_table.h"
#include "framework/sheet/field_text.h"
#include "framework/sheet/memory_view.h"
#if !defined(_WIN32)
#include "framework/sheet/text_form.h"
#endif

namespace {

using framework::sheet::ControlEvent;
using framework::sheet::ControlKind;
using framework::sheet::DialogControls;
using framework::sheet::EditFilter;
using framework::sheet::MemoryView;
using framework::sheet::ModalDialog;
using namespace sheetdemo;

// A page's view that keeps the message boxes it is asked for (its dialogs'
// too) instead of showing them.
class RecordingView : public MemoryView {
public:
    using MemoryView::MemoryView;
    // Runs the sheet shell's features on sheetdemo's pages through an in-memory view.
    // RecordingView keeps message boxes instead of showing them, and LinesFixture creates the
    // lines page on its template. Each test plays user actions (clicks, typing, selection, clock
    // advances) on the view, then checks control texts and page state. Modal dialogs are answered
    // by a callback given to AnswerDialogs, which acts on the dialog's own view; a null answer
    // means the dialog cannot open. Outside Windows, the TextForm tests drive the whole sheet from
    // a script of text commands and read its printed output.
    platform::MessageAnswer Message(framework::sheet::WindowRole owner, const char* text,
                                    const char*, platform::MessageIcon,
                                    platform::MessageButtons) override {
        // Kept with its owner so a test can tell which window a message was reported to; the
        // answer is always Ok.
        messages.emplace_back(owner, text);
        return platform::MessageAnswer::Ok;
    }
    std::vector<std::pair<framework::sheet::WindowRole, std::string>> messages;
};

// The lines page created on its template, as the sheet shows it.
struct LinesFixture {
    // The constructor body runs after both page and view are built, so OnCreate sees a ready view
    // and every test starts from the page's first control values.
    LinesFixture() { page.OnCreate(view); }
    std::vector<std::string> Lines() const { return view.Find(kList)->lines; }

    LinesPage page;
    RecordingView view{DialogControls(kLinesDialog), "Lignes"};
};

TEST(SheetDialogs, DoubleClickRunsTheDialogOnTheLineAndTakesWhatItEndsWith) {
    LinesFixture f;
    std::string caption;
    // Runs during the double-click. The dialog starts with the clicked line's text, takes a new
    // text and the mark, and ends with OK.
    f.view.AnswerDialogs([&](uint16_t, ModalDialog& dialog, MemoryView& view) {
        caption = view.Caption();
        EXPECT_EQ(view.Text(kLineEdit, 40), "vanne");
        ASSERT_TRUE(view.UserType(dialog, kLineEdit, "robinet"));
        ASSERT_TRUE(view.UserClick(dialog, kMarked));
        ASSERT_TRUE(view.UserClick(dialog, framework::sheet::kDialogOk));
    });
    // Index 1 is the second line, "vanne", which the dialog caption shows.
    ASSERT_TRUE(f.view.UserDoubleClick(f.page, kList, 1));
    EXPECT_EQ(f.view.DialogsRun(), std::vector<uint16_t>{kLineDialog});
    EXPECT_EQ(caption, "Ligne : vanne");
    // The mark shows as '*' before the name; the other lines keep their numbers and names.
    EXPECT_EQ(f.Lines(), (std::vector<std::string>{" 1  pompe", " 2  *robinet", " 3  moteur"}));
    EXPECT_EQ(f.view.SelectedLine(kList), 1);
    // The page writes the dialog's end value into kResult: OK gives 1, Cancel or Escape 2, the
    // model's own button 0, and a dialog that cannot open -1.
    EXPECT_EQ(f.view.Text(kResult, 40), "dialogue 1");
}

TEST(SheetDialogs, ResultIsWhatTheModelEndsWithAndAnOpenDialogGetsEscape) {
    using Answer = MemoryView::DialogAnswer;
    // Each case gives the answer, the result the page shows, the first line afterwards, and how
    // many messages were reported.
    const struct {
        const char* what;
        Answer answer;
        int result;
        const char* line;
        size_t messages = 0;
    } cases[] = {
        {"OK refused on an empty text, then Cancel",
         [](uint16_t, ModalDialog& d, MemoryView& v) {
             v.UserSetText(d, kLineEdit, "");
             v.UserClick(d, framework::sheet::kDialogOk);
             // The model refuses OK on an empty text, so the dialog has not ended; this is the one
             // case that reports a message.
             EXPECT_FALSE(d.Ended().has_value());
             v.UserClick(d, framework::sheet::kDialogCancel);
         },
         2, " 1  pompe", 1},
        {"a result of the model's own",
         [](uint16_t, ModalDialog& d, MemoryView& v) { v.UserClick(d, kEmptyButton); }, 0, " 1  "},
        {"left open: Escape", [](uint16_t, ModalDialog&, MemoryView&) {}, 2, " 1  pompe"},
        {"no answer: cannot open", nullptr, -1, " 1  pompe"},
    };
    // A fresh fixture per case keeps one case's edits out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinesFixture f;
        f.view.AnswerDialogs(c.answer);
        f.view.UserSelect(f.page, kList, 0);
        ASSERT_TRUE(f.view.UserClick(f.page, kEditButton));
        EXPECT_EQ(f.view.Text(kResult, 40), "dialogue " + std::to_string(c.result));
        EXPECT_EQ(f.Lines().at(0), c.line);
        ASSERT_EQ(f.view.messages.size(), c.messages);
        if (c.messages != 0) {
            // Owned by the dialog, reported through the page's view.
            EXPECT_EQ(f.view.messages[0].first, framework::sheet::WindowRole::Page);
            EXPECT_EQ(f.view.messages[0].second, "Le texte est vide.");
        }
    }
}

TEST(SheetDialogs, NothingSelectedOpensNothingAndTheButtonFollowsTheSelection) {
    LinesFixture f;
    // Any dialog opened here fails the test.
    f.view.AnswerDialogs([](uint16_t, ModalDialog&, MemoryView&) { ADD_FAILURE(); });
    ASSERT_TRUE(f.view.UserClick(f.page, kEditButton));
    EXPECT_TRUE(f.view.DialogsRun().empty());
    EXPECT_FALSE(f.view.Enabled(kEditButton));
    f.view.UserSelect(f.page, kList, 2);
    EXPECT_TRUE(f.view.Enabled(kEditButton));
}

TEST(SheetDialogs, TemplatesKeepPagesAndModalDialogsApart) {
    // A line dialog's template is of ModalDialog kind, while a page's template is of Dialog kind.
    const framework::sheet::DialogControl* dialog = framework::sheet::DialogOf(kLineDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->kind, ControlKind::ModalDialog);
    EXPECT_EQ(framework::sheet::DialogOf(kLinesDialog)->kind, ControlKind::Dialog);
    const auto controls = DialogControls(kLineDialog);
    ASSERT_EQ(controls.size(), 5u);
    EXPECT_EQ(controls.front().id, kMarked);
    EXPECT_EQ(controls.back().id, framework::sheet::kDialogCancel);
    EXPECT_EQ(DialogControls(kLinesDialog).back().kind, ControlKind::Note);
    // A page's template is not a dialog to run.
    LinesFixture f;
    f.view.AnswerDialogs([](uint16_t, ModalDialog&, MemoryView&) {});
    sheetdemo::LineDialog line("x");
    // Running a page's template as a dialog gives -1, even with an answer set.
    EXPECT_EQ(f.view.RunDialog(kStatusDialog, line), -1);
}

TEST(SheetFilters, EachFilterPassesItsCharactersAndBackspace) {
    const struct {
        EditFilter filter;
        const char* typed;
        const char* passed;
    } cases[] = {
        {EditFilter::None, "aZ9 -", "aZ9 -"},
        {EditFilter::Hexadecimal, "09afAFgG x", "09AFAF"},
        {EditFilter::Decimal, "09aF-+ .", "09"},
    };
    // A zero from FilterTyped drops the character. Hexadecimal passes 0-9 and a-f in upper case,
    // Decimal passes digits only, and backspace (8) passes every filter.
    for (const auto& c : cases) {
        std::string passed;
        for (const char* t = c.typed; *t != '\0'; ++t) {
            if (const char taken = framework::sheet::FilterTyped(c.filter, *t)) passed += taken;
        }
        EXPECT_EQ(passed, c.passed) << c.typed;
        EXPECT_EQ(framework::sheet::FilterTyped(c.filter, 8), 8);
    }
    LinesFixture f;
    // Typed "3a0g\b1": 3 and A pass, 0 is typed, g is dropped, the backspace removes the 0, and 1
    // follows, giving "3A1".
    f.view.UserType(f.page, kHexEdit, "3a0g\b1");
    f.view.UserType(f.page, kDecimalEdit, "12x3");
    EXPECT_EQ(f.view.Text(kHexEdit, 10), "3A1");
    EXPECT_EQ(f.view.Text(kDecimalEdit, 10), "123");
}

TEST(SheetFonts, ListAndHeaderUseTheFixedPitchFont) {
    LinesFixture f;
    EXPECT_TRUE(f.view.Find(kList)->fixedPitch);
    EXPECT_TRUE(f.view.Find(kHeader)->fixedPitch);
    EXPECT_FALSE(f.view.Find(kChoice)->fixedPitch);
    EXPECT_EQ(f.view.Find(kChoice)->lines.size(), 3u);
    // The choice box holds three lines and starts with the second selected.
    EXPECT_EQ(f.view.SelectedLine(kChoice), 1);
}

TEST(SheetTimers, TicksFollowTheClockAndStopWithThePage) {
    LinesFixture f;
    EXPECT_EQ(f.view.TimerPeriod(kTickTimer), kTickPeriodMs);
    // The counts here imply a tick every 300 ms: 299 ms give none and the 300th gives the first.
    f.view.AdvanceClock(f.page, 299);
    EXPECT_EQ(f.page.Ticks(), 0);
    f.view.AdvanceClock(f.page, 1);
    EXPECT_EQ(f.page.Ticks(), 1);
    f.view.AdvanceClock(f.page, 950);  // 1250 ms in all
    // The 1250 ms so far hold ticks at 300, 600, 900 and 1200.
    EXPECT_EQ(f.page.Ticks(), 4);
    EXPECT_EQ(f.view.Text(kTicks, 20), "ticks 4");
    f.view.AdvanceClock(f.page, 50);  // 1300
    EXPECT_EQ(f.page.Ticks(), 4);
    f.view.AdvanceClock(f.page, 100);  // 1400: the fifth tick was due at 1500
    EXPECT_EQ(f.page.Ticks(), 4);
    // After OnDestroy the timer period reads 0 and more time adds no tick.
    f.page.OnDestroy(f.view);
    EXPECT_EQ(f.view.TimerPeriod(kTickTimer), 0u);
    f.view.AdvanceClock(f.page, 1000);
    EXPECT_EQ(f.page.Ticks(), 4);
}

TEST(SheetPages, TheSheetActionsAndTheHelpAboutVariant) {
    LinesFixture f;
    // The sheet is centred once, and its Cancel button is turned into Close.
    EXPECT_EQ(f.view.CentredCount(), 1);
    EXPECT_TRUE(f.view.CancelIsClose());

    // Offline, so the Status page is absent.
    DemoSheet sheet(false);
    MemoryView help(DialogControls(kHelpDialog));
    sheet.helpAbout.OnCreate(help);
    EXPECT_FALSE(help.Shown(kHelpButton));
    EXPECT_FALSE(help.UserClick(sheet.helpAbout, kHelpButton));  // hidden: cannot be clicked
    // The note is compared byte for byte with its UTF-8 text.
    EXPECT_EQ(help.Text(kHelpNote, 100), reinterpret_cast<const char*>(u8"Driver Démo 32 bits"));
    EXPECT_EQ(sheet.helpAbout.VersionText(), "Version 1.02");
}

TEST(SheetPages, ThePageUnderAConditionIsPresentOnlyWhenItHolds) {
    // Status is present only when online; only present pages give a title.
    for (const bool online : {false, true}) {
        DemoSheet sheet(online);
        std::vector<std::string> titles;
        for (const auto& page : sheet.Definition().pages) {
            if (page.present) titles.push_back(framework::sheet::PageTitle(page));
        }
        EXPECT_EQ(titles, online ? (std::vector<std::string>{"Lignes", "Status", " Aide "})
                                 : (std::vector<std::string>{"Lignes", " Aide "}));
    }
}

#if !defined(_WIN32)
struct FormRun {
    int32_t result;
    std::string out;
};

// Commands are read from the script; the form's printed output is kept with the result that Run
// returns.
FormRun RunForm(DemoSheet& sheet, const std::string& script) {
    std::ostringstream out;
    framework::sheet::TextForm form(sheet.Definition(), 3, out);
    std::istringstream in(script);
    const int32_t result = form.Run(in, false);
    return {result, out.str()};
}

TEST(SheetTextForm, ADialogIsANestedFormWithItsOwnOkAndCancel) {
    DemoSheet sheet(false);
    const FormRun run = RunForm(sheet,
                                "double 201 0\n"
                                "show\n"
                                "set 212\n"
                                "ok\n"  // refused: empty text
                                "type 212 bouchon\n"
                                "ok\n"
                                "wait 600\n"
                                "show\n"
                                "ok\n");
    // Closing the sheet with OK gives 1; the next test shows that cancel gives 0.
    EXPECT_EQ(run.result, 1) << run.out;
    EXPECT_EQ(sheet.lines.Lines().at(0), "bouchon");
    EXPECT_EQ(sheet.lines.Ticks(), 2);
    EXPECT_NE(run.out.find(" ==== Ligne : pompe ===="), std::string::npos) << run.out;
    // Labels show what the page wrote into them.
    EXPECT_NE(run.out.find("dialogue 1"), std::string::npos) << run.out;
}

TEST(SheetTextForm, AFaultInADialogOrTheInputEndingThereClosesTheSheet) {
    const struct {
        const char* script;
        int32_t result;
        const char* said;
    } cases[] = {
        {"double 201 1\nclick 999\nok\n", -1, "line 2: control 999 cannot take click"},
        {"double 201 1\npage 2\n", -1, "line 2: unknown command page"},
        {"double 201 1\ntype 212 x\n", 0, "ended without ok"},
        {"page 3\n", -1, "no page 3"},
    };
    for (const auto& c : cases) {
        DemoSheet sheet(false);
        const FormRun run = RunForm(sheet, c.script);
        EXPECT_EQ(run.result, c.result) << c.script << run.out;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        EXPECT_EQ(sheet.lines.Lines().at(1), "vanne");
    }
}

TEST(SheetTextForm, ShowsPresentPagesAndHidesHiddenControls) {
    DemoSheet sheet(true);
    const FormRun run = RunForm(sheet, "page 2\nshow\npage 3\nshow\ncancel\n");
    EXPECT_EQ(run.result, 0);
    // Online, page 2 is Status and page 3 is Help; the hidden <Aide> button is left out of the
    // output.
    EXPECT_NE(run.out.find("[2 Status]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Version 1.02"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("<Aide>"), std::string::npos) << run.out;
}
#endif

}  // namespace
