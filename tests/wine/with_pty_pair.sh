#!/usr/bin/env bash
# with_pty_pair.sh <wine-run.sh> <program.exe> <wine-com dir> <port A> <port B>
# Links COM<A> and COM<B> of the build's Wine prefix to the two ends of a socat
# pseudo-terminal pair, makes sure every other COM port leads nowhere, runs the
# program under Wine and removes the links. Exit 77 (skipped) without socat.
set -u
run=$1 program=$2 comdir=$3 a=$4 b=$5
command -v socat >/dev/null || { echo "socat is not installed: skipped"; exit 77; }
mkdir -p "$comdir"
for n in 1 2 3 4 5 6 7 8 9; do rm -f "$comdir/com$n"; done
socat pty,raw,echo=0,link="$comdir/com$a" pty,raw,echo=0,link="$comdir/com$b" &
socat_pid=$!
trap 'kill $socat_pid 2>/dev/null; wait $socat_pid 2>/dev/null; rm -f "$comdir/com$a" "$comdir/com$b"' EXIT
for _ in $(seq 100); do
    [ -e "$comdir/com$a" ] && [ -e "$comdir/com$b" ] && break
    sleep 0.02
done
[ -e "$comdir/com$a" ] && [ -e "$comdir/com$b" ] || { echo "socat did not make the pty pair"; exit 1; }
"$run" "$program"
