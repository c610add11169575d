// The dialog that edits one request of a list page, on the request itself:
// the function chosen in a list ("(vide)" then the table's names, so that a
// line's position is its code), the card-library numbers and the three host
// variables by name. OK stores the fields and checks the request; Cancel
// leaves it to the page to put the request back.
#pragma once

#include "corvane_instance.h"
#include "framework/sheet/modal_dialog.h"
#include "function_tables.h"

namespace corvane::pages {

// How the dialog ended.
enum DialogEnd : int {
    kEndedEmpty = 0,      // OK with "(vide)": the request is now empty
    kEndedChecked = 1,    // OK with a request that passed its table's check
    kEndedCancelled = 2,  // Cancel: the page restores the request
};

// At most this many characters of a variable's name are read.
inline constexpr size_t kVariableNameChars = 127;

class RequestDialog : public framework::sheet::ModalDialog {
public:
    RequestDialog(FunctionTable table, ExchangeRequest& request)
        : table_(table), request_(request) {}

    void OnCreate(framework::sheet::PageView& view) override;
    void OnCommand(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;

    int FunctionList() const;

private:
    void Confirm(framework::sheet::PageView& view);

    FunctionTable table_;
    ExchangeRequest& request_;
};

}  // namespace corvane::pages
