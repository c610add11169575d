#include "framework/sheet/text_form.h"

#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>

#include "framework/sheet/dialog_table.h"

namespace framework::sheet {
namespace {

constexpr const char* kCommands =
    "commands: show | page N | set ID TEXT | type ID TEXT | select ID LINE | double ID LINE |"
    " click ID | help ID | ok | cancel";

// A label as shown: mnemonic marks removed ("&&" stays one "&").
std::string Plain(const char* text) {
    std::string plain;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '&' && c[1] != '\0') ++c;
        plain += *c;
    }
    return plain;
}

bool IsField(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::List || kind == ControlKind::DropList;
}

bool ParseInt(const std::string& word, int& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    const long number = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || number < -2147483647L || number > 2147483647L) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

struct TextForm::Slot {
    const PageSpec* spec;
    std::string title;
    MemoryView view;
    bool created = false;
};

TextForm::TextForm(const SheetSpec& sheet, uint32_t instanceNumber, std::ostream& out)
    : caption_(SheetCaption(sheet, instanceNumber)), out_(out) {
    for (const PageSpec& page : sheet.pages) {
        slots_.push_back(std::unique_ptr<Slot>(
            new Slot{&page, PageTitle(page), MemoryView(DialogControls(page.dialogId))}));
    }
}

TextForm::~TextForm() = default;

MemoryView& TextForm::View(size_t page) { return slots_.at(page)->view; }

Page& TextForm::CurrentModel() { return *slots_[current_]->spec->page; }

bool TextForm::ShowPage(size_t index) {
    if (index >= slots_.size()) return false;
    current_ = index;
    Slot& slot = *slots_[index];
    if (!slot.created) {
        slot.created = true;
        slot.spec->page->OnCreate(slot.view);
    }
    slot.spec->page->OnSetActive(slot.view);
    return true;
}

void TextForm::Close(bool confirmed) {
    for (auto& slot : slots_) {
        if (!slot->created) continue;
        if (confirmed) {
            slot->spec->page->OnApply(slot->view);
        } else {
            slot->spec->page->OnReset(slot->view);
        }
    }
}

void TextForm::Render() {
    out_ << caption_ << "\n pages:";
    for (size_t i = 0; i < slots_.size(); ++i) {
        const std::string entry = std::to_string(i + 1) + " " + slots_[i]->title;
        out_ << (i == current_ ? "  [" + entry + "]" : "  " + entry);
    }
    Slot& slot = *slots_[current_];
    MemoryView& view = slot.view;
    const DialogControl* dialog = DialogOf(slot.spec->dialogId);
    out_ << "\n ---- " << (dialog != nullptr ? dialog->text : slot.title.c_str()) << " ----\n";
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
        switch (control.kind) {
            case ControlKind::Label:
            case ControlKind::CentredLabel:
                if (!pending.empty()) pending += ' ';
                pending += Plain(control.text);
                break;
            case ControlKind::OwnerDrawn: {
                DrawnText drawn;
                if (!CurrentModel().TextToDraw(id, drawn)) break;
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
            case ControlKind::HiddenDefaultButton:
            case ControlKind::Dialog:
            case ControlKind::End:
                break;
        }
        if (IsField(control.kind)) pending.clear();
    }
    flush();
}

TextForm::Outcome TextForm::Execute(const std::string& line, std::string& error) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command.empty() || command[0] == '#') return Outcome::Continue;
    if (command == "ok") return Outcome::Confirmed;
    if (command == "cancel") return Outcome::Cancelled;
    if (command == "show") {
        Render();
        return Outcome::Continue;
    }
    std::string first;
    words >> first;
    int number = 0;
    if (command == "page") {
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
    Slot& slot = *slots_[current_];
    MemoryView& view = slot.view;
    Page& page = *slot.spec->page;
    bool done = false;
    if (command == "set" || command == "type") {
        std::string text;
        std::getline(words, text);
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
        done = view.Knows(id);
        if (done) view.UserHelp(page, id);
    } else {
        error = "unknown command " + command + "\n" + kCommands;
        return Outcome::Failed;
    }
    if (!done) {
        error = "control " + first + " cannot take " + command +
                " (not on this page, disabled, or another kind of control)";
        return Outcome::Failed;
    }
    return Outcome::Continue;
}

int32_t TextForm::Run(std::istream& in, bool interactive) {
    if (slots_.empty()) return -1;
    ShowPage(0);
    if (interactive) {
        Render();
        out_ << kCommands << "\n";
    }
    std::string line;
    int lineNumber = 0;
    for (;;) {
        if (interactive) out_ << "> " << std::flush;
        if (!std::getline(in, line)) break;
        ++lineNumber;
        if (!interactive && !line.empty() && line[0] != '#') out_ << "> " << line << "\n";
        std::string error;
        switch (Execute(line, error)) {
            case Outcome::Confirmed:
                Close(true);
                return 1;
            case Outcome::Cancelled:
                Close(false);
                return 0;
            case Outcome::Failed:
                if (!interactive) {
                    out_ << "configure script, line " << lineNumber << ": " << error
                         << "; the sheet is cancelled\n";
                    Close(false);
                    return -1;
                }
                out_ << error << "\n";
                break;
            case Outcome::Continue:
                if (interactive && line.find_first_not_of(" \t") != std::string::npos &&
                    line.rfind("show", 0) != 0) {
                    Render();
                }
                break;
        }
    }
    if (!interactive) out_ << "configure script ended without ok: the sheet is cancelled\n";
    Close(false);
    return 0;
}

}  // namespace framework::sheet
