#!/usr/bin/env bash
# Reads the resources of a built driver library back as a resource script
# (windres) and compares its dialogs and string table with a driver's
# expected_resources.txt: every control's dialog, id, kind and text, every
# string, and each template's size and font and each control's rectangle,
# except for the templates named after the file (ids, or extended regular
# expressions such as 10[2356]), whose layout is our own.
#   check_resources.sh <windres> <driver.dio> <expected_resources.txt> [<dialog id>...]
set -euo pipefail
windres=$1 library=$2 expected=$3
shift 3
own_layout=$(IFS='|'; echo "$*")

# One line per fact, in the expected file's form. windres writes texts as
# "..." or L"..." with octal escapes for the characters beyond ASCII (their
# code points); they are decoded to Latin-1 bytes here, then to UTF-8.
actual=$("$windres" -J coff -O rc -i "$library" | LC_ALL=C awk '
function unescape(s,    out, i, c) {
    out = ""
    for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c == "\\" && substr(s, i + 1, 3) ~ /^[0-7][0-7][0-7]$/) {
            out = out sprintf("%c", (substr(s, i + 1, 1) * 64) + (substr(s, i + 2, 1) * 8) + substr(s, i + 3, 1))
            i += 3
        } else if (c == "\\" && i < length(s)) {
            out = out substr(s, i + 1, 1)
            i++
        } else if (c == "\"" && substr(s, i + 1, 1) == "\"") {
            out = out "\""
            i++
        } else {
            out = out c
        }
    }
    return out
}
# The quoted text of a line (empty when none), and the rest split on commas.
function split_line(line,    start, rest) {
    text = ""
    if (match(line, /L?"([^"]|"")*"/)) {
        text = substr(line, RSTART, RLENGTH)
        sub(/^L/, "", text)
        text = unescape(substr(text, 2, length(text) - 2))
        line = substr(line, 1, RSTART - 1) "TEXT" substr(line, RSTART + RLENGTH)
    }
    gsub(/ /, "", line)
    return split(line, field, ",")
}
# Style bit b (0-based) of a style number.
function bit(style, b) { return int(style / (2 ^ b)) % 2 }
function kind_of(keyword, style,    low) {
    if (keyword == "LTEXT") return "label"
    if (keyword == "CTEXT") return "centred-label"
    if (keyword == "AUTOCHECKBOX") return "check"
    if (keyword == "GROUPBOX") return "group"
    if (keyword == "EDITTEXT") return "edit"
    if (keyword == "LISTBOX") return "list"
    if (keyword == "COMBOBOX") return (style % 4 == 3) ? "droplist" : "combobox"
    if (keyword == "AUTORADIOBUTTON") return "radio"
    if (keyword == "PUSHBUTTON") return bit(style, 15) ? "note" : "button"  # BS_FLAT: a help text
    if (keyword == "DEFPUSHBUTTON") return "default-button"
    return keyword
}
function hex(s,    i, v) {
    v = 0
    s = tolower(substr(s, 3))
    for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
    return v
}
/^[0-9]+ DIALOGEX / {
    dialog = $1; strings = 0
    n = split_line(substr($0, length($1) + 11))
    printf "size %s %s %s\n", dialog, field[3], field[4]
    next
}
/^STRINGTABLE/ { strings = 1; next }
/^CAPTION / { split_line($0); printf "dialog %s \"%s\"\n", dialog, text; next }
/^FONT / { n = split_line(substr($0, 6)); printf "font %s %s \"%s\"\n", dialog, field[1], text; next }
/^  [0-9]+, / && strings { n = split_line($0); printf "string %s \"%s\"\n", field[1], text; next }
/^  CONTROL / {
    n = split_line(substr($0, 11))
    # TEXT, id, class, style, x, y, w, h
    gsub(/"/, "", field[3])
    style = hex(field[4])
    kind = field[3]
    if (kind == "BUTTON" && style % 16 == 11) kind = "owner-drawn"
    # BS_DEFPUSHBUTTON without WS_VISIBLE
    if (kind == "BUTTON" && style % 16 == 1 && !bit(style, 28)) kind = "hidden-default-button"
    printf "control %s %s %s \"%s\"\n", dialog, field[2], kind, text
    printf "rect %s %s %s %s %s %s\n", dialog, field[2], field[5], field[6], field[7], field[8]
    next
}
/^  [A-Z]+ / {
    keyword = $1
    n = split_line(substr($0, length(keyword) + 4))
    if (field[1] == "TEXT") { id = field[2]; x = 3 } else { id = field[1]; x = 2 }
    printf "control %s %s %s \"%s\"\n", dialog, id, kind_of(keyword, hex(field[n])), text
    printf "rect %s %s %s %s %s %s\n", dialog, id, field[x], field[x + 1], field[x + 2], field[x + 3]
    next
}
' | iconv -f latin1 -t utf-8)

# Sizes, fonts and rectangles of the templates whose layout is our own are
# not compared.
if [ -n "$own_layout" ]; then
    actual=$(grep -v -E "^(size|rect|font) ($own_layout) " <<<"$actual")
fi
actual=$(sort <<<"$actual")
wanted=$(grep -v -E '^(#|$)' "$expected" | sort)
if [ "$actual" != "$wanted" ]; then
    echo "the library's resources differ from $expected (< wanted, > found):"
    diff <(echo "$wanted") <(echo "$actual") || true
    exit 1
fi
echo "$(wc -l <<<"$wanted") facts match"
