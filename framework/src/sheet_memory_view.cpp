/*
 * Holds an in-memory PageView whose control states live in a map seeded from a dialog template's
 * rows. The User* methods act for a user: they check through Takes that the control can take the
 * action, change the state and call the page's handlers the way window notifications would. Timers
 * are held as periods and elapsed times, and AdvanceClock fires them in due order. RunDialog runs
 * a ModalDialog in a nested MemoryView answered by the answer_ callback; Message and Help from a
 * nested view go to the view that ran it.
 */
#include <algorithm>

#include "framework/driver.h"
#include "framework/sheet/field_text.h"
#include "framework/sheet/memory_view.h"

namespace framework::sheet {

namespace {

// Windows runs no timer faster than this (USER_TIMER_MINIMUM).
constexpr uint32_t kShortestPeriod = 10;

}  // namespace

MemoryView::MemoryView(std::span<const DialogControl> controls, std::string caption)
    : controls_(controls), caption_(std::move(caption)) {
    // Rows with id -1 get no state. Edit rows start with empty text because the template text is
    // not copied, and a HiddenDefaultButton starts hidden.
    for (const DialogControl& control : controls_) {
        if (control.id == -1) continue;
        ControlState& state = states_[control.id];
        state.kind = control.kind;
        if (control.kind != ControlKind::Edit) state.text = control.text;
        state.shown = control.kind != ControlKind::HiddenDefaultButton;
    }
}

// Creates a default state for an id it has not seen; Find never creates one.
ControlState& MemoryView::State(int id) { return states_[id]; }

const ControlState* MemoryView::Find(int id) const {
    const auto found = states_.find(id);
    return found == states_.end() ? nullptr : &found->second;
}

bool MemoryView::Knows(int id) const {
    // With no template, every id is known; with one, only its ids are known, and -1 never is.
    if (controls_.empty()) return true;
    return id != -1 && Find(id) != nullptr;
}

void MemoryView::SetText(int id, std::string_view text) { State(id).text = text; }

std::string MemoryView::Text(int id, size_t maxChars) {
    const std::string& text = State(id).text;
    // For "12345" with maxChars 3, the result is "123".
    return text.substr(0, std::min(maxChars, text.size()));
}

void MemoryView::SetChecked(int id, bool checked) { State(id).checked = checked; }
bool MemoryView::Checked(int id) { return State(id).checked; }
void MemoryView::Enable(int id, bool enabled) { State(id).enabled = enabled; }
bool MemoryView::Enabled(int id) { return State(id).enabled; }

void MemoryView::ClearLines(int id) {
    ControlState& state = State(id);
    state.lines.clear();
    state.selected = -1;
}

void MemoryView::AddLine(int id, std::string_view text) { State(id).lines.emplace_back(text); }

void MemoryView::SelectLine(int id, int index) {
    ControlState& state = State(id);
    // An index out of range clears the selection to -1, as DialogView does.
    state.selected = index >= 0 && index < static_cast<int>(state.lines.size()) ? index : -1;
}

int MemoryView::SelectedLine(int id) { return State(id).selected; }
int MemoryView::LineCount(int id) { return static_cast<int>(State(id).lines.size()); }
void MemoryView::Show(int id, bool shown) { State(id).shown = shown; }
bool MemoryView::Shown(int id) { return State(id).shown; }
void MemoryView::FilterEdit(int id, EditFilter filter) { State(id).filter = filter; }
void MemoryView::UseFixedPitchFont(int id) { State(id).fixedPitch = true; }

void MemoryView::StartTimer(int timerId, uint32_t periodMs) {
    // Periods under 10 ms are raised to 10. Restarting a timer resets its elapsed time.
    timers_[timerId] = {std::max(periodMs, kShortestPeriod), 0};
}

void MemoryView::StopTimer(int timerId) { timers_.erase(timerId); }

uint32_t MemoryView::TimerPeriod(int timerId) const {
    const auto found = timers_.find(timerId);
    return found == timers_.end() ? 0 : found->second.period;
}

// Timers of 30 and 50 ms advanced by 100 ms fire at 30, 50, 60, 90 and 100. Time left after the
// last firing counts toward the next one.
void MemoryView::AdvanceClock(Page& page, uint32_t ms) {
    uint32_t left = ms;
    for (;;) {
        // The timer due first within what is left (the lowest id on a tie,
        // as they were started in no particular order).
        int due = 0;
        uint32_t wait = 0;
        bool found = false;
        for (const auto& [id, timer] : timers_) {
            const uint32_t until = timer.period - timer.elapsed;
            if (until <= left && (!found || until < wait)) {
                due = id;
                wait = until;
                found = true;
            }
        }
        if (!found) break;
        for (auto& [id, timer] : timers_) timer.elapsed += wait;
        left -= wait;
        // Reset before OnTimer, so a restart inside the handler keeps its own zero.
        timers_[due].elapsed = 0;
        page.OnTimer(*this, due);  // may start or stop timers
    }
    for (auto& [id, timer] : timers_) timer.elapsed += left;
}

int MemoryView::RunDialog(uint16_t templateId, ModalDialog& dialog) {
    dialogsRun_.push_back(templateId);
    const DialogControl* row = DialogOf(templateId);
    // The id is recorded even when the run fails. The result is -1 when no answer_ is set, or when
    // the id names no ModalDialog row.
    if (!answer_ || row == nullptr || row->kind != ControlKind::ModalDialog) return -1;
    MemoryView view(DialogControls(templateId), row != nullptr ? row->text : "");
    view.answer_ = answer_;
    // The nested view shares the answer callback, and runBy_ sends its Message and Help calls back
    // to this view.
    view.runBy_ = this;
    dialog.Open();
    dialog.OnCreate(view);
    // The dialog is closed step by step: the answer, then a Cancel click, then End(kDialogCancel).
    // Ended therefore holds a value when it is read below.
    if (!dialog.Ended()) answer_(templateId, dialog, view);
    if (!dialog.Ended()) dialog.OnCommand(view, kDialogCancel, ControlEvent::Clicked);
    if (!dialog.Ended()) dialog.End(kDialogCancel);
    dialog.OnDestroy(view);
    return *dialog.Ended();
}

platform::MessageAnswer MemoryView::Message(WindowRole owner, const char* text, const char* caption,
                                            platform::MessageIcon icon,
                                            platform::MessageButtons buttons) {
    // Nested views pass messages up the chain, so only the outermost view shows them.
    if (runBy_ != nullptr) return runBy_->Message(owner, text, caption, icon, buttons);
    return platform::ShowMessage(text, caption, icon, buttons);
}

void MemoryView::Help(WindowRole owner, int controlId, platform::HelpCommand command,
                      uint32_t data) {
    if (runBy_ != nullptr) {
        runBy_->Help(owner, controlId, command, data);
        return;
    }
    platform::OpenHelp(nullptr, HelpPath(), command, data);
}

// A known control without state takes any action. A disabled or hidden control takes none, and the
// kind is checked only when there is a template.
bool MemoryView::Takes(int id, std::initializer_list<ControlKind> kinds) const {
    if (!Knows(id)) return false;
    const ControlState* state = Find(id);
    if (state == nullptr) return true;  // no template: any control, enabled
    if (!state->enabled || !state->shown) return false;
    if (controls_.empty()) return true;
    return std::find(kinds.begin(), kinds.end(), state->kind) != kinds.end();
}

bool MemoryView::UserSetText(Page& page, int id, std::string_view text) {
    if (!Takes(id, {ControlKind::Edit})) return false;
    State(id).text = text;
    page.OnCommand(*this, id, ControlEvent::Changed);
    return true;
}

bool MemoryView::UserType(Page& page, int id, std::string_view typed) {
    if (!Takes(id, {ControlKind::Edit})) return false;
    // Typing replaces the field's content, so a non-empty field is first cleared with its own
    // Changed notification.
    if (!State(id).text.empty()) {
        State(id).text.clear();
        page.OnCommand(*this, id, ControlEvent::Changed);
    }
    for (char c : typed) {
        // The page may have refilled or disabled the field meanwhile.
        ControlState& state = State(id);
        if (!state.enabled) break;
        const char taken = FilterTyped(state.filter, c);
        if (taken == 0) continue;
        if (taken == 8) {
            // A backspace on an empty field does nothing and sends no notification.
            if (state.text.empty()) continue;
            state.text.pop_back();
        } else {
            state.text.push_back(taken);
        }
        page.OnCommand(*this, id, ControlEvent::Changed);
    }
    return true;
}

bool MemoryView::UserSelect(Page& page, int id, int line) {
    if (!Takes(id, {ControlKind::List, ControlKind::DropList})) return false;
    ControlState& state = State(id);
    // A line out of range fails without any notification.
    if (line < 0 || line >= static_cast<int>(state.lines.size())) return false;
    state.selected = line;
    page.OnCommand(*this, id, ControlEvent::Selected);
    return true;
}

bool MemoryView::UserDoubleClick(Page& page, int id, int line) {
    if (!Takes(id, {ControlKind::List})) return false;
    // A double click first selects the line, with its Selected notification, then reports
    // DoubleClicked.
    if (!UserSelect(page, id, line)) return false;
    page.OnCommand(*this, id, ControlEvent::DoubleClicked);
    return true;
}

// With rows RadioFirst 10, Radio 11, Radio 12, Check 13, checking 12 walks back to 10, unchecks 10
// and 11, checks 12 and stops at 13. An id missing from the template is simply checked.
void MemoryView::CheckInGroup(int id) {
    // The group: from the RadioFirst at or before id to the last Radio after it.
    auto at = std::find_if(controls_.begin(), controls_.end(),
                           [id](const DialogControl& c) { return c.id == id; });
    if (at == controls_.end()) {
        State(id).checked = true;
        return;
    }
    auto first = at;
    while (first != controls_.begin() && first->kind == ControlKind::Radio) --first;
    for (auto it = first; it != controls_.end(); ++it) {
        if (it != first && it->kind != ControlKind::Radio) break;
        State(it->id).checked = it->id == id;
    }
}

bool MemoryView::UserClick(Page& page, int id) {
    if (!Takes(id, {ControlKind::Button, ControlKind::DefaultButton,
                    ControlKind::HiddenDefaultButton, ControlKind::OwnerDrawn, ControlKind::Note,
                    ControlKind::RadioFirst, ControlKind::Radio, ControlKind::Check})) {
        return false;
    }
    ControlState& state = State(id);
    // Radio buttons check their group and check boxes toggle; other kinds only notify.
    if (state.kind == ControlKind::RadioFirst || state.kind == ControlKind::Radio) {
        CheckInGroup(id);
    } else if (state.kind == ControlKind::Check) {
        state.checked = !state.checked;
    }
    page.OnCommand(*this, id, ControlEvent::Clicked);
    return true;
}

// Help goes to the page even for unknown, disabled or hidden controls.
void MemoryView::UserHelp(Page& page, int id) { page.OnHelpRequest(*this, id); }

}  // namespace framework::sheet
