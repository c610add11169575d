// A page's controls kept in memory: the view of the text form and of the
// page models' tests. Besides the view, it plays the user: the User*
// functions change a control as a user would and pass its report to the page
// (the page's own changes through the view report nothing, as on Windows).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "framework/sheet/dialog_table.h"
#include "framework/sheet/page.h"
#include "framework/sheet/page_view.h"

namespace framework::sheet {

struct ControlState {
    ControlKind kind = ControlKind::Edit;  // Edit when the control is not in the template
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool hexFilter = false;
    std::vector<std::string> lines;
    int selected = -1;
};

class MemoryView : public PageView {
public:
    // controls: the page's template (DialogControls), for each control's
    // kind, text and radio group; controls the template lacks are made when
    // first used.
    explicit MemoryView(std::span<const DialogControl> controls = {});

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
    void FilterHexadecimal(int id) override;
    void CentreSheet() override { ++centred_; }
    void CancelToClose() override { cancelIsClose_ = true; }
    // Natively: platform::ShowMessage and platform::OpenHelp.
    platform::MessageAnswer Message(WindowRole owner, const char* text, const char* caption,
                                    platform::MessageIcon icon,
                                    platform::MessageButtons buttons) override;
    void Help(WindowRole owner, int controlId, platform::HelpCommand command,
              uint32_t data) override;

    // The user's actions. Each answers false, and tells nothing to the page,
    // when the control cannot take it: unknown to the template (when there is
    // one), disabled, of another kind, or a line that does not exist.
    // The whole text replaced at once (pasted: not filtered); Changed.
    bool UserSetText(Page& page, int id, std::string_view text);
    // The text emptied, then each character typed at its end through the
    // control's filter; Changed for each change.
    bool UserType(Page& page, int id, std::string_view typed);
    // A line of a list or drop-down list selected; Selected.
    bool UserSelect(Page& page, int id, int line);
    // A line double-clicked: selected, then DoubleClicked.
    bool UserDoubleClick(Page& page, int id, int line);
    // A push button clicked; a radio button checked (the others of its group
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

    std::span<const DialogControl> controls_;
    std::map<int, ControlState> states_;
    int centred_ = 0;
    bool cancelIsClose_ = false;
};

}  // namespace framework::sheet
