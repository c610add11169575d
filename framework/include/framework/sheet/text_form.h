// The native configuration sheet: a plain text form on a terminal, or driven
// unattended by a script of the same commands (native builds only; on
// Windows the sheet is a real property sheet).
//
// The form lists the current page's controls (id, label, value, lines,
// buttons; disabled ones marked) and reads one command a line:
//
//   show                 the current page again
//   page N               switches to page N (1 = the first)
//   set ID TEXT          replaces the text of edit ID (as pasted: not filtered)
//   type ID TEXT         empties edit ID and types TEXT (through its filter)
//   select ID LINE       selects line LINE (from 0) of list or drop-down list ID
//   double ID LINE       double-clicks line LINE of list ID
//   click ID             clicks button, radio button or check box ID
//   help ID              asks for help on control ID (F1)
//   wait MS              lets MS milliseconds pass: the page's timers run
//   ok                   the sheet's OK button (Close once a page has turned
//                        Cancel into Close): every page applies; 1
//   cancel               cancels the sheet (Escape): every page resets; 0
//
// A dialog that a page runs is shown nested in the form, with the same
// commands on its own controls (but page): there ok and cancel are its OK
// button and Escape, which end it as its model decides; the form then goes
// back to the page.
//
// Blank lines and lines starting with # are skipped. Pages are created when
// first shown and get the sheet's notifications as on Windows (shown: create,
// then set-active; ok: apply to every created page in order; cancel: reset;
// then every created page is destroyed).
// On a terminal a command that cannot be carried out is reported and the form
// goes on; in a script it ends the form: the sheet is cancelled and the result
// is -1. A script that ends without ok or cancel cancels the sheet (0).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "framework/sheet/memory_view.h"
#include "framework/sheet/sheet.h"

namespace framework::sheet {

class TextForm {
public:
    TextForm(const SheetDefinition& sheet, uint32_t instanceNumber, std::ostream& out);
    ~TextForm();

    // Reads commands from in until the sheet is confirmed or cancelled.
    // interactive: prompts, shows the page after each command and goes on
    // after a faulty command.
    int32_t Run(std::istream& in, bool interactive);

    // The page shown now (from 0) and its view.
    size_t CurrentPage() const { return current_; }
    MemoryView& View(size_t page);

private:
    struct Slot;
    enum class Outcome { Continue, Confirmed, Cancelled, Failed };

    Outcome Execute(const std::string& line, MemoryView& view, Page& model, bool inDialog,
                    std::string& error);
    bool ShowPage(size_t index);
    void Close(bool confirmed);
    void Render();
    void RenderControls(MemoryView& view, Page& model);
    // The nested form of a dialog, reading from the sheet's input.
    void RunDialogForm(ModalDialog& dialog, MemoryView& view);
    // One command line read and carried out; false when the input ended.
    bool Step(MemoryView& view, Page& model, bool inDialog, Outcome& outcome);

    std::string caption_;
    std::ostream& out_;
    std::vector<std::unique_ptr<Slot>> slots_;
    size_t current_ = 0;
    std::istream* in_ = nullptr;
    bool interactive_ = false;
    int lineNumber_ = 0;
    std::string failure_;  // a script's faulty command inside a dialog
};

}  // namespace framework::sheet
