#!/usr/bin/env bash
# serial_wine_test.sh <wine-run.sh> <serial_wine_test.exe> <wine-com dir>
# Links COM7 and COM8 of the build's Wine prefix to the two ends of a socat
# pseudo-terminal pair, runs the test program, and removes the links. COM9
# stays unlinked. Exit 77 (skipped) without socat.
set -u
run=$1 program=$2 comdir=$3
command -v socat >/dev/null || { echo "socat is not installed: skipped"; exit 77; }
mkdir -p "$comdir"
rm -f "$comdir/com7" "$comdir/com8" "$comdir/com9"
socat pty,raw,echo=0,link="$comdir/com7" pty,raw,echo=0,link="$comdir/com8" &
socat_pid=$!
trap 'kill $socat_pid 2>/dev/null; wait $socat_pid 2>/dev/null; rm -f "$comdir/com7" "$comdir/com8"' EXIT
for _ in $(seq 100); do
    [ -e "$comdir/com7" ] && [ -e "$comdir/com8" ] && break
    sleep 0.02
done
[ -e "$comdir/com7" ] && [ -e "$comdir/com8" ] || { echo "socat did not make the pty pair"; exit 1; }
"$run" "$program"
