#include <algorithm>

#include "framework/driver.h"
#include "framework/sheet/field_text.h"
#include "framework/sheet/memory_view.h"

namespace framework::sheet {

MemoryView::MemoryView(std::span<const DialogControl> controls) : controls_(controls) {
    for (const DialogControl& control : controls_) {
        if (control.id == -1) continue;
        ControlState& state = states_[control.id];
        state.kind = control.kind;
        if (control.kind != ControlKind::Edit) state.text = control.text;
    }
}

ControlState& MemoryView::State(int id) { return states_[id]; }

const ControlState* MemoryView::Find(int id) const {
    const auto found = states_.find(id);
    return found == states_.end() ? nullptr : &found->second;
}

bool MemoryView::Knows(int id) const {
    if (controls_.empty()) return true;
    return id != -1 && Find(id) != nullptr;
}

void MemoryView::SetText(int id, std::string_view text) { State(id).text = text; }

std::string MemoryView::Text(int id, size_t maxChars) {
    const std::string& text = State(id).text;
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
    state.selected = index >= 0 && index < static_cast<int>(state.lines.size()) ? index : -1;
}

int MemoryView::SelectedLine(int id) { return State(id).selected; }
int MemoryView::LineCount(int id) { return static_cast<int>(State(id).lines.size()); }
void MemoryView::FilterHexadecimal(int id) { State(id).hexFilter = true; }

platform::MessageAnswer MemoryView::Message(WindowRole, const char* text, const char* caption,
                                            platform::MessageIcon icon,
                                            platform::MessageButtons buttons) {
    return platform::ShowMessage(text, caption, icon, buttons);
}

void MemoryView::Help(WindowRole, int, platform::HelpCommand command, uint32_t data) {
    platform::OpenHelp(nullptr, HelpPath(), command, data);
}

bool MemoryView::Takes(int id, std::initializer_list<ControlKind> kinds) const {
    if (!Knows(id)) return false;
    const ControlState* state = Find(id);
    if (state == nullptr) return true;  // no template: any control, enabled
    if (!state->enabled) return false;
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
    if (!State(id).text.empty()) {
        State(id).text.clear();
        page.OnCommand(*this, id, ControlEvent::Changed);
    }
    for (char c : typed) {
        // The page may have refilled or disabled the field meanwhile.
        ControlState& state = State(id);
        if (!state.enabled) break;
        const char taken = state.hexFilter ? FilterHexChar(c) : c;
        if (taken == 0) continue;
        if (taken == 8) {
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
    if (line < 0 || line >= static_cast<int>(state.lines.size())) return false;
    state.selected = line;
    page.OnCommand(*this, id, ControlEvent::Selected);
    return true;
}

bool MemoryView::UserDoubleClick(Page& page, int id, int line) {
    if (!Takes(id, {ControlKind::List})) return false;
    if (!UserSelect(page, id, line)) return false;
    page.OnCommand(*this, id, ControlEvent::DoubleClicked);
    return true;
}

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
    if (!Takes(id, {ControlKind::Button, ControlKind::DefaultButton, ControlKind::OwnerDrawn,
                    ControlKind::RadioFirst, ControlKind::Radio, ControlKind::Check})) {
        return false;
    }
    ControlState& state = State(id);
    if (state.kind == ControlKind::RadioFirst || state.kind == ControlKind::Radio) {
        CheckInGroup(id);
    } else if (state.kind == ControlKind::Check) {
        state.checked = !state.checked;
    }
    page.OnCommand(*this, id, ControlEvent::Clicked);
    return true;
}

void MemoryView::UserHelp(Page& page, int id) { page.OnHelpRequest(*this, id); }

}  // namespace framework::sheet
