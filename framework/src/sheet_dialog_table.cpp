/*
 * Looks up dialogs in the flat kDialogControls table, where a Dialog or ModalDialog row starts a
 * dialog and the rows after it are its controls. DialogOf finds the starting row by id.
 * DialogControls returns the controls that follow it, up to the next End, Dialog or ModalDialog
 * row or the end of the table.
 */
#include "framework/sheet/dialog_table.h"

namespace framework::sheet {

const DialogControl* DialogOf(uint32_t dialogId) {
    for (size_t i = 0; i < kDialogControlCount; ++i) {
        const DialogControl& row = kDialogControls[i];
        const bool starts = row.kind == ControlKind::Dialog || row.kind == ControlKind::ModalDialog;
        // The id is compared as int32_t, so template ids above INT32_MAX never match.
        if (starts && row.id == static_cast<int32_t>(dialogId)) return &row;
    }
    return nullptr;
}

std::span<const DialogControl> DialogControls(uint32_t dialogId) {
    const DialogControl* dialog = DialogOf(dialogId);
    if (dialog == nullptr) return {};
    const DialogControl* first = dialog + 1;
    const DialogControl* end = kDialogControls + kDialogControlCount;
    const DialogControl* last = first;
    while (last != end && last->kind != ControlKind::End && last->kind != ControlKind::Dialog &&
           last->kind != ControlKind::ModalDialog) {
        ++last;
    }
    // Rows {Dialog 100, Edit, Button, End} give a span of 2; an unknown id gives an empty span.
    return {first, static_cast<size_t>(last - first)};
}

}  // namespace framework::sheet
