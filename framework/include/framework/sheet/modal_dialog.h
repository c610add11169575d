// A modal dialog opened from a page (PageView::RunDialog): a model like a
// page's, seen through the same view by control id, that ends the dialog with
// a result code of its choosing. The view runs the dialog's message loop and
// returns that code to the caller once the model has ended it.
#pragma once

#include <optional>

#include "framework/sheet/page.h"

namespace framework::sheet {

inline constexpr int kDialogOk = 1;      // IDOK: the OK button, Enter
inline constexpr int kDialogCancel = 2;  // IDCANCEL: Cancel, Escape, the close box

class ModalDialog : public Page {
public:
    // OnCreate is the dialog's initialisation. By default a click on the OK
    // button (id 1) ends the dialog with 1 and one on Cancel (id 2; Escape
    // and the close box send it too) with 2; a model that overrides
    // OnCommand calls this one for what it does not handle itself.
    void OnCommand(PageView& view, int id, ControlEvent event) override;

    // Ends the dialog with result once the current report has been handled.
    void End(int result) { result_ = result; }

    // For the views that run the dialog: cleared when it opens, set by End.
    void Open() { result_.reset(); }
    const std::optional<int>& Ended() const { return result_; }

private:
    std::optional<int> result_;
};

}  // namespace framework::sheet
