/*
 * Runs a sheet as a text form. Each present page gets a Slot that holds its MemoryView, and pages
 * are created on first show. Step reads one line and Execute turns it into view calls or a sheet
 * outcome. A dialog a page runs re-enters Step through RunDialogForm on the same input, so its
 * commands come from the next lines. Run loops until ok, cancel, a script fault or the end of
 * input, and then Close applies or resets every created page before destroying them all.
 */
#include "framework/sheet/text_form.h"

#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>

#include "framework/sheet/dialog_table.h"

namespace framework::sheet {
namespace {

// Printed when the form starts and after an unknown command; the dialog list below leaves out
// page, which Execute refuses inside a dialog.
constexpr const char* kCommands =
    "commands: show | page N | set ID TEXT | type ID TEXT | select ID LINE | double ID LINE |"
    " click ID | help ID | wait MS | ok | cancel";
constexpr const char* kDialogCommands =
    "dialog commands: show | set ID TEXT | type ID TEXT | select ID LINE | double ID LINE |"
    " click ID | help ID | wait MS | ok | cancel";

// A label as shown: mnemonic marks removed ("&&" stays one "&").
std::string Plain(const char* text) {
    // Each '&' is dropped and the character after it kept as is, so "&Port" gives "Port" and
    // "A&&B" gives "A&B"; a trailing '&' stays.
    std::string plain;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '&' && c[1] != '\0') ++c;
        plain += *c;
    }
    return plain;
}

// Controls that consume the labels printed before them as their caption.
bool IsField(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::List || kind == ControlKind::DropList;
}

// Accepts only a whole decimal word: empty text, trailing characters (as in "12x") or a value
// beyond plus or minus 2147483647 all give false and leave value untouched.
bool ParseInt(const std::string& word, int& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    const long number = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || number < -2147483647L || number > 2147483647L) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

// Pages left out of the sheet get no slot, so slot indexes, and the page numbers of the page
// command, count present pages only.
struct TextForm::Slot {
    const PageDefinition* definition;
    std::string title;
    // The page's controls as the model and the commands see them; its caption is the page title.
    MemoryView view;
    bool created = false;
};

TextForm::TextForm(const SheetDefinition& sheet, uint32_t instanceNumber, std::ostream& out)
    : caption_(SheetCaption(sheet, instanceNumber)), out_(out) {
    for (const PageDefinition& page : sheet.pages) {
        if (!page.present) continue;
        const std::string title = PageTitle(page);
        // Held through unique_ptr so that each view keeps its address while slots_ grows;
        // definition points into sheet.pages, which must outlive the form.
        slots_.push_back(std::unique_ptr<Slot>(
            new Slot{&page, title, MemoryView(DialogControls(page.dialogId), title)}));
        // Any dialog a page runs is played from the form's own input, nested in the command loop.
        slots_.back()->view.AnswerDialogs([this](uint16_t, ModalDialog& dialog, MemoryView& view) {
            RunDialogForm(dialog, view);
        });
    }
}

TextForm::~TextForm() = default;

// at throws std::out_of_range for a page without a slot.
MemoryView& TextForm::View(size_t page) { return slots_.at(page)->view; }

// An index past the last slot returns false and leaves current_ unchanged. OnCreate runs only on
// the first show, and OnSetActive runs on every show, after OnCreate.
bool TextForm::ShowPage(size_t index) {
    if (index >= slots_.size()) return false;
    current_ = index;
    Slot& slot = *slots_[index];
    if (!slot.created) {
        slot.created = true;
        slot.definition->page->OnCreate(slot.view);
    }
    slot.definition->page->OnSetActive(slot.view);
    return true;
}

// Every created page gets apply or reset before any page is destroyed; pages never shown get
// neither.
void TextForm::Close(bool confirmed) {
    for (auto& slot : slots_) {
        if (!slot->created) continue;
        if (confirmed) {
            slot->definition->page->OnApply(slot->view);
        } else {
            slot->definition->page->OnReset(slot->view);
        }
    }
    for (auto& slot : slots_) {
        if (slot->created) slot->definition->page->OnDestroy(slot->view);
    }
}

void TextForm::Render() {
    out_ << caption_ << "\n pages:";
    for (size_t i = 0; i < slots_.size(); ++i) {
        const std::string entry = std::to_string(i + 1) + " " + slots_[i]->title;
        out_ << (i == current_ ? "  [" + entry + "]" : "  " + entry);
    }
    Slot& slot = *slots_[current_];
    // Heads the controls with the caption of the page's dialog row, or with the page title when
    // the template has none.
    const DialogControl* dialog = DialogOf(slot.definition->dialogId);
    out_ << "\n ---- " << (dialog != nullptr ? dialog->text : slot.title.c_str()) << " ----\n";
    RenderControls(slot.view, *slot.definition->page);
}

void TextForm::RenderControls(MemoryView& view, Page& model) {
    // Labels are not printed alone: their text is joined here and goes in front of the next field,
    // button, radio or check line by head, or on a line of its own when flush runs first.
    std::string pending;  // labels waiting for the field they name
    auto flush = [&] {
        if (!pending.empty()) out_ << "        " << pending << "\n";
        pending.clear();
    };
    auto head = [&](const DialogControl& control) {
        std::ostringstream line;
        line.width(6);
        line << control.id << "  ";
        if (!pending.empty()) line << pending << " ";
        pending.clear();
        return line.str();
    };
    auto off = [&](int id) { return view.Enabled(id) ? "" : "  (disabled)"; };
    for (const DialogControl& control : view.Controls()) {
        const int id = control.id;
        // Controls without an id (-1) cannot be hidden through the view, so they always show.
        if (id != -1 && !view.Shown(id)) continue;
        switch (control.kind) {
            case ControlKind::Label:
            case ControlKind::CentredLabel: {
                // The text the page gave it, when it has an id.
                const std::string text =
                    id == -1 ? std::string(control.text) : view.Text(id, std::string::npos);
                if (text.empty()) break;
                if (!pending.empty()) pending += ' ';
                pending += Plain(text.c_str());
                break;
            }
            // The drawn text replaces any waiting labels, after printing them, and then waits like
            // a label for the next control.
            case ControlKind::OwnerDrawn: {
                DrawnText drawn;
                if (!model.TextToDraw(id, drawn)) break;
                flush();
                pending = drawn.text;
                break;
            }
            case ControlKind::Group:
                flush();
                out_ << "        -- " << Plain(control.text) << " --\n";
                break;
            case ControlKind::Edit:
                out_ << head(control) << "[" << view.Text(id, std::string::npos) << "]" << off(id)
                     << "\n";
                break;
            case ControlKind::DropList: {
                const ControlState* state = view.Find(id);
                out_ << head(control) << "["
                     << (state->selected >= 0 ? state->lines[state->selected] : "") << "]  (";
                for (size_t i = 0; i < state->lines.size(); ++i) {
                    out_ << (i != 0 ? ", " : "") << i << ": " << state->lines[i];
                }
                out_ << ")" << off(id) << "\n";
                break;
            }
            case ControlKind::List: {
                const ControlState* state = view.Find(id);
                out_ << head(control) << "list" << off(id)
                     << (state->lines.empty() ? "  (empty)\n" : "\n");
                for (size_t i = 0; i < state->lines.size(); ++i) {
                    out_ << "        " << (static_cast<int>(i) == state->selected ? "> " : "  ")
                         << i << "  " << state->lines[i] << "\n";
                }
                break;
            }
            case ControlKind::RadioFirst:
            case ControlKind::Radio:
                flush();
                out_ << head(control) << (view.Checked(id) ? "(*) " : "( ) ") << Plain(control.text)
                     << off(id) << "\n";
                break;
            case ControlKind::Check:
                flush();
                out_ << head(control) << (view.Checked(id) ? "[x] " : "[ ] ") << Plain(control.text)
                     << off(id) << "\n";
                break;
            case ControlKind::Button:
            case ControlKind::DefaultButton:
                flush();
                out_ << head(control) << "<" << Plain(control.text) << ">" << off(id) << "\n";
                break;
            case ControlKind::Note:
                flush();
                out_ << "        (" << Plain(control.text) << ")\n";
                break;
            case ControlKind::HiddenDefaultButton:
            case ControlKind::Dialog:
            case ControlKind::ModalDialog:
            case ControlKind::End:
                break;
        }
        // A field always takes the labels waiting before it, even when its line printed none.
        if (IsField(control.kind)) pending.clear();
    }
    flush();
}

// Returns Continue for a blank or # line, Confirmed or Cancelled only outside a dialog, and Failed
// with error set for a bad command or a control that refused the action.
TextForm::Outcome TextForm::Execute(const std::string& line, MemoryView& view, Page& page,
                                    bool inDialog, std::string& error) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command.empty() || command[0] == '#') return Outcome::Continue;
    if (command == "ok" || command == "cancel") {
        // In a dialog: its OK button or Escape, as Windows reports them.
        if (!inDialog) return command == "ok" ? Outcome::Confirmed : Outcome::Cancelled;
        // Goes to the dialog model's OnCommand, which ends the dialog or not; Step then sees
        // whether it ended.
        page.OnCommand(view, command == "ok" ? kDialogOk : kDialogCancel, ControlEvent::Clicked);
        return Outcome::Continue;
    }
    if (command == "show") {
        if (inDialog) {
            out_ << " ==== " << view.Caption() << " ====\n";
            RenderControls(view, page);
        } else {
            Render();
        }
        return Outcome::Continue;
    }
    std::string first;
    words >> first;
    int number = 0;
    if (command == "wait") {
        if (!ParseInt(first, number) || number < 0) {
            error = "a number of milliseconds is expected after wait";
            return Outcome::Failed;
        }
        view.AdvanceClock(page, static_cast<uint32_t>(number));
        return Outcome::Continue;
    }
    if (command == "page" && !inDialog) {
        // A page number of 0 wraps to the largest size_t after the minus one, so ShowPage refuses
        // it and the error reads "no page 0".
        if (!ParseInt(first, number) || !ShowPage(static_cast<size_t>(number) - 1)) {
            error = "no page " + first;
            return Outcome::Failed;
        }
        return Outcome::Continue;
    }
    int id = 0;
    if (!ParseInt(first, id)) {
        error = "a control id is expected after " + command;
        return Outcome::Failed;
    }
    bool done = false;
    if (command == "set" || command == "type") {
        std::string text;
        std::getline(words, text);
        // The text is the rest of the line minus one separating space: "set 12 ab c" gives "ab c",
        // and further leading spaces stay in the text.
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        done = command == "set" ? view.UserSetText(page, id, text) : view.UserType(page, id, text);
    } else if (command == "select" || command == "double") {
        std::string lineWord;
        words >> lineWord;
        int index = 0;
        if (!ParseInt(lineWord, index)) {
            error = "a line number is expected after " + command + " " + first;
            return Outcome::Failed;
        }
        done = command == "select" ? view.UserSelect(page, id, index)
                                   : view.UserDoubleClick(page, id, index);
    } else if (command == "click") {
        done = view.UserClick(page, id);
    } else if (command == "help") {
        // UserHelp reports nothing back, so the form only checks that the view knows the control.
        done = view.Knows(id);
        if (done) view.UserHelp(page, id);
    } else {
        error = "unknown command " + command + "\n" + (inDialog ? kDialogCommands : kCommands);
        return Outcome::Failed;
    }
    if (!done) {
        error = "control " + first + " cannot take " + command +
                " (not on this page, disabled, or another kind of control)";
        return Outcome::Failed;
    }
    return Outcome::Continue;
}

// Returns false only when the input has ended; the command's result goes back through outcome.
bool TextForm::Step(MemoryView& view, Page& model, bool inDialog, Outcome& outcome) {
    if (interactive_) out_ << (inDialog ? "dialog> " : "> ") << std::flush;
    std::string line;
    if (!std::getline(*in_, line)) return false;
    ++lineNumber_;
    // A script's lines are echoed, except comments, so that its output reads like a terminal
    // session.
    if (!interactive_ && !line.empty() && line[0] != '#') out_ << "> " << line << "\n";
    std::string error;
    outcome = Execute(line, view, model, inDialog, error);
    // On a terminal a faulty command is only reported. In a script the first fault is kept with
    // its line number and wins over later ones.
    if (outcome == Outcome::Failed) {
        if (interactive_) {
            out_ << error << "\n";
            outcome = Outcome::Continue;
        } else if (failure_.empty()) {
            failure_ = "configure script, line " + std::to_string(lineNumber_) + ": " + error;
        }
    } else if (!failure_.empty()) {
        // The command itself succeeded, but a dialog it ran failed a script line: the outer level
        // fails as well, so the fault reaches Run.
        outcome = Outcome::Failed;  // a dialog the command opened failed
    }
    // The form is shown again after each non-blank command on a terminal, except after show
    // itself, after a failure and once the dialog has ended.
    const bool closed = inDialog && static_cast<ModalDialog&>(model).Ended().has_value();
    if (outcome == Outcome::Continue && interactive_ && !closed &&
        line.find_first_not_of(" \t") != std::string::npos && line.rfind("show", 0) != 0) {
        Execute("show", view, model, inDialog, error);
    }
    return true;
}

void TextForm::RunDialogForm(ModalDialog& dialog, MemoryView& view) {
    std::string unused;
    if (interactive_) {
        Execute("show", view, dialog, true, unused);
        out_ << kDialogCommands << "\n";
    }
    while (!dialog.Ended()) {
        Outcome outcome = Outcome::Continue;
        // With the input ended the dialog is left open; the memory view then sends it Escape, and
        // ends it with 2 if it stays open.
        if (!Step(view, dialog, true, outcome)) return;  // the input ended: Escape
        // Only a script gets here, since Step turns a terminal's failure into Continue. failure_
        // stays set, so the command that ran the dialog fails too.
        if (outcome == Outcome::Failed) {
            dialog.End(kDialogCancel);
            return;
        }
    }
    // On a terminal the dialog's result code is printed before the form goes back to the page.
    if (!interactive_) return;
    out_ << " ==== " << view.Caption() << " ended with " << *dialog.Ended() << " ====\n";
}

int32_t TextForm::Run(std::istream& in, bool interactive) {
    // With no present page the sheet cannot open, as RunSheet reports with -1.
    if (slots_.empty()) return -1;
    in_ = &in;
    interactive_ = interactive;
    lineNumber_ = 0;
    // The per-run state is reset, so one form can be run more than once over new input.
    failure_.clear();
    ShowPage(0);
    if (interactive) {
        Render();
        out_ << kCommands << "\n";
    }
    for (;;) {
        Outcome outcome = Outcome::Continue;
        // Read again on each pass, since a page command changes current_.
        Slot& slot = *slots_[current_];
        if (!Step(slot.view, *slot.definition->page, false, outcome)) break;
        switch (outcome) {
            case Outcome::Confirmed:
                Close(true);
                return 1;
            case Outcome::Cancelled:
                Close(false);
                return 0;
            case Outcome::Failed:
                // failure_ holds the script's first faulty line; the pages are reset and destroyed
                // as on cancel.
                out_ << failure_ << "; the sheet is cancelled\n";
                Close(false);
                return -1;
            case Outcome::Continue:
                break;
        }
    }
    // Input ending without ok or cancel counts as a cancel, on a terminal as well, though only a
    // script prints this notice.
    if (!interactive) out_ << "configure script ended without ok: the sheet is cancelled\n";
    Close(false);
    return 0;
}

}  // namespace framework::sheet
