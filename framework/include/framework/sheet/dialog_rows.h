// The lines of a driver's dialogs.inc (dialog_table.h) as rows of
// kDialogControls: the generated <driver>_strings.cpp defines them with this
// file, then includes dialogs.inc inside the table.
#pragma once

#include "framework/sheet/dialog_table.h"

#define TV_ROW(id, kind, text, x, y, w, h) \
    {id, ::framework::sheet::ControlKind::kind, text, x, y, w, h},
#define TV_DIALOG(id, caption, x, y, w, h) TV_ROW(id, Dialog, caption, x, y, w, h)
#define TV_MODAL_DIALOG(id, caption, x, y, w, h) TV_ROW(id, ModalDialog, caption, x, y, w, h)
// The row that closes a dialog: id 0, empty text and an empty rectangle.
#define TV_END() TV_ROW(0, End, "", 0, 0, 0, 0)
#define TV_LABEL(id, text, x, y, w, h) TV_ROW(id, Label, text, x, y, w, h)
#define TV_CENTRED_LABEL(id, text, x, y, w, h) TV_ROW(id, CentredLabel, text, x, y, w, h)
#define TV_GROUP(id, text, x, y, w, h) TV_ROW(id, Group, text, x, y, w, h)
// Edits, lists, drop-down lists and owner-drawn buttons take no text in dialogs.inc, so their rows
// carry an empty string.
#define TV_EDIT(id, x, y, w, h) TV_ROW(id, Edit, "", x, y, w, h)
#define TV_LIST(id, x, y, w, h) TV_ROW(id, List, "", x, y, w, h)
#define TV_DROPLIST(id, x, y, w, h) TV_ROW(id, DropList, "", x, y, w, h)
#define TV_RADIO_FIRST(id, text, x, y, w, h) TV_ROW(id, RadioFirst, text, x, y, w, h)
#define TV_RADIO(id, text, x, y, w, h) TV_ROW(id, Radio, text, x, y, w, h)
#define TV_CHECK(id, text, x, y, w, h) TV_ROW(id, Check, text, x, y, w, h)
#define TV_BUTTON(id, text, x, y, w, h) TV_ROW(id, Button, text, x, y, w, h)
#define TV_DEFAULT_BUTTON(id, text, x, y, w, h) TV_ROW(id, DefaultButton, text, x, y, w, h)
// Differs from TV_DEFAULT_BUTTON only in its kind.
#define TV_HIDDEN_DEFAULT_BUTTON(id, text, x, y, w, h) \
    TV_ROW(id, HiddenDefaultButton, text, x, y, w, h)
#define TV_OWNER_DRAWN(id, x, y, w, h) TV_ROW(id, OwnerDrawn, "", x, y, w, h)
#define TV_NOTE(id, text, x, y, w, h) TV_ROW(id, Note, text, x, y, w, h)
