#!/usr/bin/env bash
# ports_wine_test.sh <wine-run.sh> <program.exe> <wine-com dir>
# Links COM1 and COM2 of the build's Wine prefix to the two ends of a socat
# pseudo-terminal pair, makes sure COM3..COM9 lead nowhere, runs the program
# and removes the links. Exit 77 (skipped) without socat.
set -u
run=$1 program=$2 comdir=$3
command -v socat >/dev/null || { echo "socat is not installed: skipped"; exit 77; }
mkdir -p "$comdir"
for n in 1 2 3 4 5 6 7 8 9; do rm -f "$comdir/com$n"; done
socat pty,raw,echo=0,link="$comdir/com1" pty,raw,echo=0,link="$comdir/com2" &
socat_pid=$!
trap 'kill $socat_pid 2>/dev/null; wait $socat_pid 2>/dev/null; rm -f "$comdir/com1" "$comdir/com2"' EXIT
for _ in $(seq 100); do
    [ -e "$comdir/com1" ] && [ -e "$comdir/com2" ] && break
    sleep 0.02
done
[ -e "$comdir/com1" ] && [ -e "$comdir/com2" ] || { echo "socat did not make the pty pair"; exit 1; }
"$run" "$program"
