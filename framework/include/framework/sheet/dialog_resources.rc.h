/* The lines of a driver's dialogs.inc (framework/sheet/dialog_table.h) as
 * resource-script statements: the generated <driver>.rc defines them with
 * this file, then includes dialogs.inc. Every control but a radio button
 * that follows another starts a group of its own, so that each run of radio
 * buttons is one group. */
/* clang-format off */
#define TV_DIALOG(id, caption, x, y, w, h)                                  \
    id DIALOGEX x, y, w, h                                                  \
    STYLE DS_SETFONT | DS_3DLOOK | WS_CHILD | WS_DISABLED | WS_CAPTION      \
    CAPTION caption                                                         \
    FONT 8, "MS Sans Serif"                                                 \
    BEGIN
#define TV_MODAL_DIALOG(id, caption, x, y, w, h)                                        \
    id DIALOGEX x, y, w, h                                                              \
    STYLE DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU   \
    CAPTION caption                                                                     \
    FONT 8, "MS Sans Serif"                                                             \
    BEGIN
#define TV_END() END
#define TV_LABEL(id, text, x, y, w, h) LTEXT text, id, x, y, w, h
#define TV_CENTRED_LABEL(id, text, x, y, w, h) CTEXT text, id, x, y, w, h
#define TV_GROUP(id, text, x, y, w, h) GROUPBOX text, id, x, y, w, h, WS_GROUP
#define TV_EDIT(id, x, y, w, h) EDITTEXT id, x, y, w, h, ES_AUTOHSCROLL | WS_GROUP
#define TV_LIST(id, x, y, w, h) \
    LISTBOX id, x, y, w, h, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_GROUP
#define TV_DROPLIST(id, x, y, w, h) \
    COMBOBOX id, x, y, w, h, CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP
#define TV_RADIO_FIRST(id, text, x, y, w, h) \
    AUTORADIOBUTTON text, id, x, y, w, h, WS_GROUP | WS_TABSTOP
#define TV_RADIO(id, text, x, y, w, h) AUTORADIOBUTTON text, id, x, y, w, h
#define TV_CHECK(id, text, x, y, w, h) AUTOCHECKBOX text, id, x, y, w, h, WS_GROUP
#define TV_BUTTON(id, text, x, y, w, h) PUSHBUTTON text, id, x, y, w, h, WS_GROUP
#define TV_DEFAULT_BUTTON(id, text, x, y, w, h) DEFPUSHBUTTON text, id, x, y, w, h, WS_GROUP
/* A CONTROL statement is visible unless told otherwise. */
#define TV_HIDDEN_DEFAULT_BUTTON(id, text, x, y, w, h) \
    CONTROL text, id, "Button", BS_DEFPUSHBUTTON | WS_CHILD | WS_TABSTOP | WS_GROUP | NOT WS_VISIBLE, \
        x, y, w, h
#define TV_OWNER_DRAWN(id, x, y, w, h) \
    CONTROL "", id, "Button", BS_OWNERDRAW | WS_CHILD | WS_VISIBLE | WS_GROUP, x, y, w, h
#define TV_NOTE(id, text, x, y, w, h) \
    PUSHBUTTON text, id, x, y, w, h, BS_FLAT | BS_MULTILINE | WS_GROUP
/* clang-format on */
