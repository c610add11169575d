// A driver's dialog templates as data: each driver's dialogs.inc is the one
// source of its templates. On Windows it becomes the DIALOGEX resources of
// the library (cmake/Driver.cmake); here it becomes kDialogControls, which
// the text form reads to list a page's controls and the memory view to know
// each control's kind.
//
// dialogs.inc holds one line per dialog or control, in tab order:
//   TV_DIALOG(id, "caption", x, y, width, height)   starts a property page
//   TV_MODAL_DIALOG(id, "caption", x, y, width, height)  starts a modal dialog
//                                                   (PageView::RunDialog)
//   TV_LABEL(id, "text", x, y, w, h)                static text (id -1: none)
//   TV_CENTRED_LABEL(id, "text", x, y, w, h)
//   TV_GROUP(id, "text", x, y, w, h)                group box
//   TV_EDIT(id, x, y, w, h)
//   TV_LIST(id, x, y, w, h)                         list box
//   TV_DROPLIST(id, x, y, w, h)                     drop-down list
//   TV_RADIO_FIRST(id, "text", x, y, w, h)          first radio button of a group
//   TV_RADIO(id, "text", x, y, w, h)                the others of the group
//   TV_CHECK(id, "text", x, y, w, h)                check box
//   TV_BUTTON(id, "text", x, y, w, h)
//   TV_DEFAULT_BUTTON(id, "text", x, y, w, h)
//   TV_HIDDEN_DEFAULT_BUTTON(id, "text", x, y, w, h)  defined without the visible style
//   TV_OWNER_DRAWN(id, x, y, w, h)                  owner-drawn button
//   TV_NOTE(id, "text", x, y, w, h)                 multi-line help text: a flat
//                                                   push button that does nothing
//   TV_END()                                        ends the dialog
// Rectangles are in dialog units; every dialog uses MS Sans Serif 8. Texts
// are UTF-8 (Windows-1252 in the resources). Lists have a vertical scroll
// bar and report selection changes and double-clicks; labels wrap onto
// several lines when their rectangle is high enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace framework::sheet {

enum class ControlKind : uint8_t {
    Dialog,       // a row that starts a page's dialog: id is the template, text its caption
    ModalDialog,  // a row that starts a modal dialog's template, likewise
    Label,
    CentredLabel,
    Group,
    Edit,
    List,
    DropList,
    RadioFirst,
    Radio,
    Check,
    Button,
    DefaultButton,
    HiddenDefaultButton,
    OwnerDrawn,
    Note,
    End,  // ends a dialog
};

struct DialogControl {
    int32_t id;
    ControlKind kind;
    const char* text;
    int16_t x, y, width, height;
};

// The controls of dialog template dialogId, in tab order (empty when the
// library has no such dialog).
std::span<const DialogControl> DialogControls(uint32_t dialogId);
// The dialog row itself (caption, size; kind Dialog or ModalDialog); nullptr
// when there is none.
const DialogControl* DialogOf(uint32_t dialogId);

// Generated from the driver's dialogs.inc (empty for a driver without one).
extern const DialogControl kDialogControls[];
extern const size_t kDialogControlCount;

}  // namespace framework::sheet
