#!/usr/bin/env bash
# Runs sheet_wine_test.exe in the build tree's Wine session and takes the
# screenshots it asks for: for each <name>.request (x y width height of the
# sheet on the screen) it captures the session's display with xwd, crops it
# to the sheet into <name>.png and removes the request.
#   sheet_wine_test.sh <wine-run.sh> <sheet_wine_test.exe> <tavrin.dio> <build dir> <screenshot folder>
set -u
wine_run=$1 program=$2 library=$3 build=$4 shots=$5

eval "$("$wine_run" --env "$build")" || exit 125  # the session's DISPLAY
for tool in xwd /usr/bin/convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)"; exit 1; }
done
mkdir -p "$shots"
rm -f "$shots"/*.request "$shots"/*.part "$shots"/*.png

take_requested_shots() {
    local request name x y width height
    for request in "$shots"/*.request; do
        [ -e "$request" ] || continue
        read -r x y width height <"$request"
        name=${request##*/}
        name=${name%.request}
        xwd -root -silent -display "$DISPLAY" |
            /usr/bin/convert xwd:- -crop "${width}x${height}+${x}+${y}" +repage "$shots/$name.png" ||
            echo "screenshot $name failed"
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
