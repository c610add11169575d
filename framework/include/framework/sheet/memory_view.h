// A page's or a modal dialog's controls kept in memory: the view of the text
// form and of the models' tests. Besides the view, it plays the user: the
// User* functions change a control as a user would and pass its report to the
// model (the model's own changes through the view report nothing, as on
// Windows). Its timers run on a clock that only AdvanceClock moves, and the
// dialogs it is asked to run are answered by a DialogAnswer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "framework/sheet/dialog_table.h"
#include "framework/sheet/modal_dialog.h"
#include "framework/sheet/page.h"
#include "framework/sheet/page_view.h"

namespace framework::sheet {

struct ControlState {
    ControlKind kind = ControlKind::Edit;  // Edit when the control is not in the template
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool shown = true;  // false for a control defined without the visible style
    bool fixedPitch = false;
    EditFilter filter = EditFilter::None;
    std::vector<std::string> lines;
    int selected = -1;
};

class MemoryView : public PageView {
public:
    // Plays the user in a dialog that the model asked to run: drives the
    // dialog's model through view (UserClick(dialog, 1), ...) and usually
    // ends it. A dialog the answer leaves open gets Escape (a click on 2);
    // if it still stays open it ends with 2.
    using DialogAnswer =
        std::function<void(uint16_t templateId, ModalDialog& dialog, MemoryView& view)>;

    // controls: the page's template (DialogControls), for each control's
    // kind, text and radio group; controls the template lacks are made when
    // first used. caption: the window's caption.
    explicit MemoryView(std::span<const DialogControl> controls = {}, std::string caption = {});

    void SetText(int id, std::string_view text) override;
    std::string Text(int id, size_t maxChars) override;
    void SetChecked(int id, bool checked) override;
    bool Checked(int id) override;
    void Enable(int id, bool enabled) override;
    bool Enabled(int id) override;
    void ClearLines(int id) override;
    void AddLine(int id, std::string_view text) override;
    void SelectLine(int id, int index) override;
    int SelectedLine(int id) override;
    int LineCount(int id) override;
    void Show(int id, bool shown) override;
    bool Shown(int id) override;
    void FilterEdit(int id, EditFilter filter) override;
    void UseFixedPitchFont(int id) override;
    void SetCaption(std::string_view text) override { caption_ = text; }
    std::string Caption() override { return caption_; }
    void StartTimer(int timerId, uint32_t periodMs) override;
    void StopTimer(int timerId) override;
    // Without an answer (AnswerDialogs) the dialog cannot open: -1.
    int RunDialog(uint16_t templateId, ModalDialog& dialog) override;
    void CentreSheet() override { ++centred_; }
    void CancelToClose() override { cancelIsClose_ = true; }
    // Natively: platform::ShowMessage and platform::OpenHelp. The view of a
    // dialog passes both to the view that ran the dialog, so that a test's
    // recording view of a page sees its dialogs' messages too.
    platform::MessageAnswer Message(WindowRole owner, const char* text, const char* caption,
                                    platform::MessageIcon icon,
                                    platform::MessageButtons buttons) override;
    void Help(WindowRole owner, int controlId, platform::HelpCommand command,
              uint32_t data) override;

    // How the dialogs this view runs are answered; the dialogs' own views
    // answer theirs the same way.
    void AnswerDialogs(DialogAnswer answer) { answer_ = std::move(answer); }
    // The templates of the dialogs run so far, in order.
    const std::vector<uint16_t>& DialogsRun() const { return dialogsRun_; }

    // Moves the clock on by ms milliseconds: each running timer reports to
    // page every time its period elapses, in time order.
    void AdvanceClock(Page& page, uint32_t ms);
    // The period of a running timer; 0 when it is not running.
    uint32_t TimerPeriod(int timerId) const;

    // The user's actions. Each answers false, and tells nothing to the page,
    // when the control cannot take it: unknown to the template (when there is
    // one), disabled, hidden, of another kind, or a line that does not exist.
    // The whole text replaced at once (pasted: not filtered); Changed.
    bool UserSetText(Page& page, int id, std::string_view text);
    // The text emptied, then each character typed at its end through the
    // control's filter; Changed for each change.
    bool UserType(Page& page, int id, std::string_view typed);
    // A line of a list or drop-down list selected; Selected.
    bool UserSelect(Page& page, int id, int line);
    // A line double-clicked: selected, then DoubleClicked.
    bool UserDoubleClick(Page& page, int id, int line);
    // A push button (or a help text) clicked; a radio button checked (the others of its group
    // cleared); a check box toggled. Clicked.
    bool UserClick(Page& page, int id);
    // A help request (F1) on the control.
    void UserHelp(Page& page, int id);

    const ControlState* Find(int id) const;
    bool Knows(int id) const;
    std::span<const DialogControl> Controls() const { return controls_; }
    int CentredCount() const { return centred_; }
    bool CancelIsClose() const { return cancelIsClose_; }

private:
    ControlState& State(int id);
    bool Takes(int id, std::initializer_list<ControlKind> kinds) const;
    void CheckInGroup(int id);

    struct Timer {
        uint32_t period;
        uint32_t elapsed;
    };

    std::span<const DialogControl> controls_;
    std::string caption_;
    std::map<int, ControlState> states_;
    std::map<int, Timer> timers_;
    DialogAnswer answer_;
    PageView* runBy_ = nullptr;  // the view that ran this dialog; nullptr for a page
    std::vector<uint16_t> dialogsRun_;
    int centred_ = 0;
    bool cancelIsClose_ = false;
};

}  // namespace framework::sheet
