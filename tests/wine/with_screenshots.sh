#!/usr/bin/env bash
# Runs a sheet test program (<driver>_sheet_wine_test.exe) in the build
# tree's Wine session and takes the screenshots it asks for: for each
# <name>.request (x y width height of a window on the screen) it captures the
# session's display with xwd, crops it to the window into <name>.png and
# removes the request.
#   with_screenshots.sh <wine-run.sh> <test.exe> <driver.dio> <build dir> <screenshot folder>
set -u
wine_run=$1 program=$2 library=$3 build=$4 shots=$5

eval "$("$wine_run" --env "$build")" || exit 125  # the session's DISPLAY
for tool in xwd xwininfo /usr/bin/convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)"; exit 1; }
done
mkdir -p "$shots"
rm -f "$shots"/*.request "$shots"/*.part "$shots"/*.png

take_requested_shots() {
    local request name x y width height window
    for request in "$shots"/*.request; do
        [ -e "$request" ] || continue
        read -r x y width height < <(tr -d '\r' <"$request")  # written with CRLF
        name=${request##*/}
        name=${name%.request}
        # The top-level X window of exactly that place, read by itself: a
        # window shown over another (a dialog, a message box) is not in
        # the root window's picture under Xvfb. Else the root, cropped.
        window=$(xwininfo -root -children -display "$DISPLAY" |
            awk -v geometry=" ${width}x${height}+${x}+${y} " 'index($0, geometry) { print $1; exit }')
        if [ -n "$window" ]; then
            xwd -id "$window" -silent -display "$DISPLAY" |
                /usr/bin/convert xwd:- "$shots/$name.png" || echo "screenshot $name failed"
        else
            xwd -root -silent -display "$DISPLAY" |
                /usr/bin/convert xwd:- -crop "${width}x${height}+${x}+${y}" +repage "$shots/$name.png" ||
                echo "screenshot $name failed"
        fi
        rm -f "$request"
    done
}

"$wine_run" "$program" "$library" "$shots" &
pid=$!
while kill -0 "$pid" 2>/dev/null; do
    take_requested_shots
    sleep 0.1
done
wait "$pid"
status=$?
ls "$shots"/*.png 2>/dev/null
exit "$status"
